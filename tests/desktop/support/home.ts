// An empty HOME for the program and what the program leaves there, and bounded polling.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

export const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Every file and folder below `dir` (folders end in "/"). */
export function filesBelow(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? [full + "/", ...filesBelow(full)] : [full];
  });
}

// Folders GTK's file chooser makes for its bookmarks and recent files, and leaves empty.
const CHOOSER_FOLDERS = [".config/", ".config/gtk-3.0/", ".local/", ".local/share/"];
// GTK's list of recent files, shared by every GTK program: the chooser creates it empty when missing.
const RECENT_FILES = ".local/share/recently-used.xbel";

/** An empty HOME for the program, and what the program left there. */
export function freshHome() {
  const home = mkdtempSync(path.join(tmpdir(), "korvane-home-"));
  const env: NodeJS.ProcessEnv = { ...process.env, HOME: home };
  for (const name of ["XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"]) delete env[name];
  // dconf (the desktop settings store GTK reads the theme from) keeps a flag file of its own
  // under ~/.cache/dconf when there is no runtime directory; that is GLib's, not the program's,
  // and so are the chooser's empty folders and empty list of recent files.
  const emptyRecentFiles = (f: string) => f === path.join(home, RECENT_FILES) && !readFileSync(f, "utf8").includes("<bookmark ");
  const gtkOwn = (f: string): boolean =>
    f.startsWith(path.join(home, ".cache/dconf")) ||
    f === path.join(home, ".cache/") ||
    emptyRecentFiles(f) ||
    (CHOOSER_FOLDERS.some((folder) => f === path.join(home, folder)) && filesBelow(f).every((e) => e.endsWith("/") || gtkOwn(e)));
  const left = (before: string[] = []) => filesBelow(home).filter((f) => !gtkOwn(f) && !before.includes(f));
  return { home, env, left, remove: () => rmSync(home, { recursive: true, force: true }) };
}

/** Polls `check` a bounded number of times, 100 ms apart, until it holds. */
export async function eventually(check: () => boolean, tries = 100): Promise<boolean> {
  for (let i = 0; i < tries && !check(); i++) await sleep(100);
  return check();
}
