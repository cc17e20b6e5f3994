// Hands a file to the save flow as an ordinary download: a browser saves it under the proposed name,
// the desktop window answers it with its native save dialog.
export type SaveFile = (file: Blob, name: string) => void;

// The address of the last file stays valid until the next one (or a while), since the desktop
// window may read it only once the user has chosen where it goes.
const KEEP_MS = 10 * 60 * 1000;

export function downloadSaver(): SaveFile {
  let lastUrl: string | null = null;
  const release = (url: string) => {
    if (lastUrl === url) lastUrl = null;
    URL.revokeObjectURL(url);
  };
  return (file, name) => {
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
}
