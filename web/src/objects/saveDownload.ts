// Where an export's file goes. In the desktop window the user chooses the file in the save dialog
// before anything is read, and the host writes each piece to it as it comes, so the page never holds
// the whole file; in a browser or the extension the pieces are gathered and handed over as an
// ordinary download at the end, which the browser saves under the proposed name.
import { FilePieces } from "../logic/exportFormat";
import { loadHostInvoke, type HostInvoke } from "../transport/hostInvoke";

export interface ExportFile {
  // Resolves once the piece is written (in the desktop window: on the disk's side of the host).
  write(text: string): Promise<void>;
  // Completes the file; resolves with its name as saved.
  finish(): Promise<string>;
  // Drops the file: nothing of it stays.
  abort(): void;
}

// The file for an export proposed as `name`, of media type `type`; null when the user cancelled the
// save dialog.
export type OpenExportFile = (name: string, type: string) => Promise<ExportFile | null>;

// `loadInvoke` gives the host's command function in the desktop window, nothing elsewhere.
export function exportFileOpener(loadInvoke: () => Promise<HostInvoke | undefined> = loadHostInvoke): OpenExportFile {
  const download = downloadFile();
  return async (name, type) => {
    const invoke = await loadInvoke();
    return invoke === undefined ? download(name, type) : hostFile(invoke, name);
  };
}

async function hostFile(hostInvoke: HostInvoke, name: string): Promise<ExportFile | null> {
  // The host rejects with its reason as plain text ("The file could not be saved: …").
  const invoke = (command: string, args: Record<string, unknown>) =>
    hostInvoke(command, args).catch((reason: unknown) => {
      throw reason instanceof Error ? reason : new Error(String(reason));
    });
  const chosen = (await invoke("export_file_choose", { name })) as { file: string; name: string } | null;
  if (chosen === null) return null;
  const { file } = chosen;
  let piece = 0;
  return {
    async write(text) {
      if (text === "") return;
      await invoke("export_file_write", { file, piece, text: wellFormed(text) });
      piece++;
    },
    async finish() {
      await invoke("export_file_finish", { file });
      return chosen.name;
    },
    abort() {
      void invoke("export_file_abort", { file }).catch(() => undefined);
    },
  };
}

// A text may hold halves of surrogate pairs (a server's JSON can escape them singly); the host takes
// UTF-8 only. Each becomes U+FFFD, as it does when a browser writes the text into a download.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
// WebKit runs the lookbehind above without its regular-expression compiler, about 2 ms for a page of an
// export (more than reading the page); a text without any surrogate, nearly every one, skips it.
const ANY_SURROGATE = /[\uD800-\uDFFF]/;

function wellFormed(text: string): string {
  return ANY_SURROGATE.test(text) ? text.replace(LONE_SURROGATE, "\uFFFD") : text;
}

// The address of the last file stays valid until the next one (or a while), since a browser may
// read it only once the user has answered its own dialog.
const KEEP_MS = 10 * 60 * 1000;

function downloadFile(): OpenExportFile {
  let lastUrl: string | null = null;
  const release = (url: string) => {
    if (lastUrl === url) lastUrl = null;
    URL.revokeObjectURL(url);
  };
  const save = (file: Blob, name: string) => {
    if (lastUrl !== null) release(lastUrl);
    const url = URL.createObjectURL(file);
    lastUrl = url;
    setTimeout(() => release(url), KEEP_MS);
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
  };
  return async (name, type) => {
    const pieces = new FilePieces(type);
    return {
      async write(text) {
        pieces.add(text);
      },
      async finish() {
        save(pieces.blob(), name);
        return name;
      },
      abort() {},
    };
  };
}
