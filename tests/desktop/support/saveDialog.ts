// The test build's save dialog, answered by the test: KORVANE_TEST_SAVE_DIALOG names a folder whose
// "answer" holds the chosen path (empty: Cancel); the program appends each dialog's settings to
// "asked" there and each notice of a failed save to "failed".
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { eventually } from "./home";

export interface Asked {
  name: string;
  folder: string;
  save: boolean;
  confirmsOverwrite: boolean;
  accept: string;
  modal: boolean;
  parent: string;
}

const linesOf = (file: string) => (existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : []);

export function scriptedSaveDialog() {
  const folder = mkdtempSync(path.join(tmpdir(), "korvane-save-dialog-"));
  const asked = (): Asked[] => linesOf(path.join(folder, "asked")).map((line) => JSON.parse(line) as Asked);
  return {
    /** The program's environment entry that hands its save dialogs to the test. */
    env: { KORVANE_TEST_SAVE_DIALOG: folder },
    /** What the next dialogs answer: the chosen path, or "" for Cancel. */
    answer: (chosen: string) => writeFileSync(path.join(folder, "answer"), chosen),
    asked,
    failed: () => linesOf(path.join(folder, "failed")),
    /** The dialog after the first `count`, once it has been asked. */
    async next(count: number): Promise<Asked> {
      if (!(await eventually(() => asked().length > count))) throw new Error(`no save dialog after ${count}`);
      return asked()[count];
    },
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

/**
 * The desktop's own dialog, driven by its keys as the user does. Bounded: the call blocks the test's
 * whole process, so a `--sync` that never sees its window would otherwise outlast every test timeout.
 */
export const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8", timeout: 15_000 }).trim();

/** The visible windows whose name matches `name` (a regular expression). */
export function visibleWindows(name = ""): string[] {
  // xdotool's search ends with status 1 when nothing matches.
  try {
    return xdotool("search", "--onlyvisible", "--all", "--name", name).split("\n");
  } catch {
    return [];
  }
}
