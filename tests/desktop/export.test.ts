// Export from the real window against the Weaviate double: the native save dialog asks for the file
// first (the test answers it, support/saveDialog.ts), the host writes the pages to it as they come, and
// the file on disk holds the double's objects, one by one, as its listing gives them.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { eventually, freshHome, sleep } from "./support/home";
import { elementWithText, typeText } from "./support/pageDriving";
import { scriptedSaveDialog, visibleWindows, xdotool } from "./support/saveDialog";

const OBJECTS = 2_500;
const CLASS = "Generated1";

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;
type Format = "JSON array" | "JSON Lines";

function today(): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

describe("exporting from the desktop window", () => {
  const { home, env, left, remove } = freshHome();
  const dialog = scriptedSaveDialog();
  let double: RunningDouble;
  let desktop: Desktop;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS } });
    desktop = await startDesktop({ env: { ...env, ...dialog.env } });
    const { session } = desktop;
    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    await session.click(await elementWithText(session, ".tabs button", "objects"));
    await session.waitFor(
      `return document.querySelectorAll('.json-list > .object-card').length === 10 && document.querySelector('.object-count')?.textContent === '2,500 objects'`,
    );
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
    remove();
    dialog.remove();
  });

  // The double's own listing of the class, in id order as the cursor reads it.
  async function stored(vectors: boolean): Promise<unknown[]> {
    const url = `${double.url}/v1/objects?class=${CLASS}&limit=${OBJECTS}${vectors ? "&include=vector" : ""}`;
    const body = (await (await fetch(url, { signal: AbortSignal.timeout(20_000) })).json()) as { objects: unknown[] };
    return body.objects;
  }

  it("asks for the file before it reads anything, and Cancel in the save dialog reads nothing", async () => {
    const { session } = desktop;
    dialog.answer("");
    const asked = dialog.asked().length;
    const before = left();
    await fetch(double.url + "/__double/requests", { method: "DELETE" });
    await session.click(await session.find("button.export-btn"));
    await session.click(await elementWithText(session, ".export-dialog .export-option", `All objects of ${CLASS}`));
    await session.click(await session.find(".export-dialog button.export-run"));
    expect((await dialog.next(asked)).name).toBe(`${CLASS}-${today()}.json`);
    // The dialog's answer has come back once the page's dialog is idle again.
    await session.waitFor("return document.querySelector('.export-dialog button.export-run')?.textContent === 'Export'");
    const log = (await (await fetch(double.url + "/__double/requests")).json()) as { path: string }[];
    expect(log.map((request) => request.path)).toEqual([]);
    expect(await session.execute("return document.querySelector('.export-dialog .error-message')?.textContent ?? ''")).toBe("");
    expect(left(before)).toEqual([]);
    await session.click(await session.find(".export-dialog button.export-cancel"));
  });

  const cases: [Format, string, boolean, string, number][] = [
    ["JSON Lines", `All objects of ${CLASS}`, true, "jsonl", OBJECTS],
    ["JSON array", "Objects on this page", false, "json", 10],
  ];
  it.each(cases)("as %s, %s (vectors: %s), saved where the dialog answers", async (format, scope, vectors, ext, count) => {
    const { session } = desktop;
    const chosen = path.join(home, `chosen.${ext}`);
    dialog.answer(chosen);
    const asked = dialog.asked().length;
    const before = left();

    await session.click(await session.find("button.export-btn"));
    await session.click(await elementWithText(session, ".export-dialog .export-option", format));
    await session.click(await elementWithText(session, ".export-dialog .export-option", scope));
    if ((await session.execute("return document.querySelector('.export-vectors input').checked")) !== vectors) {
      await session.click(await session.find(".export-vectors input"));
    }
    await session.click(await session.find(".export-dialog button.export-run"));

    expect((await dialog.next(asked)).name).toBe(`${CLASS}-${today()}.${ext}`);
    // The file takes its name only once it is complete.
    expect(await eventually(() => existsSync(chosen), 600)).toBe(true);
    // The receipt names the file as saved, and stays until the dialog is closed.
    await session.waitFor(`return document.querySelector('.export-dialog .export-done')?.textContent === ${JSON.stringify(`Saved ${count.toLocaleString("en-US")} ${count === 1 ? "object" : "objects"} to chosen.${ext}.`)}`);
    await session.click(await session.find(".export-dialog button.export-cancel"));
    await session.waitFor("return !document.querySelector('.export-dialog')");
    const text = readFileSync(chosen, "utf8");
    const records = format === "JSON array" ? (JSON.parse(text) as unknown[]) : text.trimEnd().split("\n").map((line) => JSON.parse(line) as unknown);
    expect(records).toHaveLength(count);
    expect(records).toEqual((await stored(vectors)).slice(0, count));
    expect(left(before)).toEqual([chosen]);
    expect(dialog.failed()).toEqual([]);
  });
});

describe("exporting through the desktop's own save dialog, answered with its keys", () => {
  const { home, env, left, remove } = freshHome();
  let double: RunningDouble;
  let desktop: Desktop;

  const listings = async () =>
    ((await (await fetch(double.url + "/__double/requests")).json()) as { path: string }[]).filter((request) => request.path.startsWith("/v1/objects?"));

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS } });
    desktop = await startDesktop({ env });
    const { session } = desktop;
    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    await session.click(await elementWithText(session, ".tabs button", "objects"));
    await session.waitFor("return document.querySelector('.object-count')?.textContent === '2,500 objects'");
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
    remove();
  });

  // Presses Export for the whole class as JSON Lines; the dialog's window once it shows, focused.
  async function pressExport(): Promise<string> {
    const { session } = desktop;
    await fetch(double.url + "/__double/requests", { method: "DELETE" });
    await session.click(await session.find("button.export-btn"));
    await session.click(await elementWithText(session, ".export-dialog .export-option", "JSON Lines"));
    await session.click(await elementWithText(session, ".export-dialog .export-option", `All objects of ${CLASS}`));
    await session.click(await session.find(".export-dialog button.export-run"));
    expect(await eventually(() => visibleWindows("^Save As$").length === 1)).toBe(true);
    const window = visibleWindows("^Save As$")[0];
    xdotool("windowfocus", "--sync", window);
    return window;
  }

  it("asks before it reads, then writes every object to the typed path", async () => {
    const chosen = path.join(home, "typed.jsonl");
    const before = left();
    await pressExport();
    // The dialog is open and nothing of the class has been read.
    await sleep(300);
    expect(await listings()).toEqual([]);
    xdotool("key", "ctrl+a");
    xdotool("type", "--delay", "5", chosen);
    xdotool("key", "Return");
    expect(await eventually(() => existsSync(chosen), 600)).toBe(true);
    expect(readFileSync(chosen, "utf8").trimEnd().split("\n")).toHaveLength(OBJECTS);
    expect((await listings()).length).toBe(OBJECTS / 100 + 1);
    expect(left(before).filter((file) => !file.startsWith(path.join(home, ".local") + "/"))).toEqual([chosen]);
    // The receipt names the file as the user typed it, not as proposed.
    await desktop.session.waitFor("return document.querySelector('.export-dialog .export-done')?.textContent === 'Saved 2,500 objects to typed.jsonl.'");
    await desktop.session.click(await desktop.session.find(".export-dialog button.export-cancel"));
  });

  it("reads nothing when the user presses Escape in the dialog", async () => {
    const before = left();
    await pressExport();
    xdotool("key", "Escape");
    expect(await eventually(() => visibleWindows("^Save As$").length === 0)).toBe(true);
    await sleep(500);
    expect(await listings()).toEqual([]);
    expect(left(before)).toEqual([]);
    expect(await desktop.session.execute("return document.querySelector('.export-dialog button.export-run')?.textContent")).toBe("Export");
  });
});
