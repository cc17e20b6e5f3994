// "Copy as curl": the console's request as a command line on the clipboard, and a short note that it
// is there (or why it is not). The note is the button's own passing state, not the workbench's.
import { useEffect, useState } from "preact/hooks";

export type CurlPlan = { command: string } | { refusal: string };

const NOTE_MS = 2000;

export function CopyCurl({ plan }: { plan(): CurlPlan }) {
  const [note, setNote] = useState("");
  useEffect(() => {
    if (note === "") return;
    const timer = setTimeout(() => setNote(""), NOTE_MS);
    return () => clearTimeout(timer);
  }, [note]);

  async function copy(): Promise<void> {
    const made = plan();
    if ("refusal" in made) {
      setNote(made.refusal);
      return;
    }
    try {
      await navigator.clipboard.writeText(made.command);
      setNote("Copied");
    } catch {
      setNote("Unable to copy to the clipboard");
    }
  }

  return (
    <span class="copy-curl-line">
      <button type="button" class="copy-curl secondary" onClick={() => void copy()}>
        Copy as curl
      </button>
      {note !== "" && <span class="copy-note">{note}</span>}
    </span>
  );
}
