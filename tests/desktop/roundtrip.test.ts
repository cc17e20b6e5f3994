// The round trip once in the real window: the class with every data type exported as CSV (the host
// writes the file the save dialog answered, piece by piece), the class created again from its schema,
// the file chosen in the Insert tab and inserted, and exported again: the second file is the first.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import path from "node:path";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { freshHome } from "./support/home";
import { elementWithText, typeText } from "./support/pageDriving";
import { scriptedSaveDialog } from "./support/saveDialog";
import { command } from "./support/webdriver";
import { SAMPLE, SAMPLE_OBJECTS, loadEveryType, recreateSample, sampleCount } from "../e2e/support/everyType";

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

describe("a whole class exported and imported again in the desktop window", () => {
  const { home, env, remove } = freshHome();
  const dialog = scriptedSaveDialog();
  let double: RunningDouble;
  let desktop: Desktop;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0 });
    await loadEveryType(double.url);
    desktop = await startDesktop({ env: { ...env, ...dialog.env } });
    const { session } = desktop;
    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length > 1");
    await session.click(await elementWithText(session, ".class-tree button .class-meta strong", SAMPLE));
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
    remove();
    dialog.remove();
  });

  async function openTab(name: string): Promise<void> {
    await desktop.session.click(await elementWithText(desktop.session, ".tabs button", name));
  }

  // Exports every object with vectors as CSV to `file`; resolves once the file is complete.
  async function exportTo(file: string): Promise<string> {
    const { session } = desktop;
    await openTab("objects");
    await session.waitFor("return document.querySelectorAll('.json-list > .object-card').length > 0");
    dialog.answer(file);
    const asked = dialog.asked().length;
    await session.click(await session.find("button.export-btn"));
    await session.click(await elementWithText(session, ".export-dialog .export-option", "CSV"));
    await session.click(await elementWithText(session, ".export-dialog .export-option", `All objects of ${SAMPLE}`));
    if ((await session.execute("return document.querySelector('.export-vectors input').checked")) !== true) {
      await session.click(await session.find(".export-vectors input"));
    }
    await session.click(await session.find(".export-dialog button.export-run"));
    await dialog.next(asked);
    await session.waitFor(`return document.querySelector('.export-dialog .export-done')?.textContent === 'Saved ${SAMPLE_OBJECTS} objects to ${path.basename(file)}.'`, {
      timeoutMs: 60_000,
    });
    await session.click(await session.find(".export-dialog button.export-cancel"));
    expect(dialog.failed()).toEqual([]);
    return readFileSync(file, "utf8");
  }

  it("as CSV gives the same file again", async () => {
    const { session } = desktop;
    const first = await exportTo(path.join(home, "first.csv"));
    expect(first.split("\r\n").length).toBeGreaterThan(SAMPLE_OBJECTS);

    await recreateSample(double.url);
    await openTab("insert");
    await session.waitFor("return !!document.querySelector('.insert-grid textarea')");
    const input = await session.find(".insert-toolbar .file-input input");
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${input}/value`, { text: path.join(home, "first.csv") });
    await session.waitFor("return !!document.querySelector('.insert-grid .payload-window textarea')", { timeoutMs: 30_000 });
    await session.click(await session.find(".insert-grid .panel-title button"));
    await session.waitFor(
      "const button = document.querySelector('.insert-grid .panel-title button');" +
        "return !button.disabled && button.textContent === 'Insert' && !!document.querySelector('.insert-result')",
      { timeoutMs: 60_000 },
    );
    const cards = await session.execute<string[]>(
      "return [...document.querySelectorAll('.insert-result .summary-grid article')].map((card) => card.textContent)",
    );
    expect(cards).toStrictEqual(["Inserted" + SAMPLE_OBJECTS, "Failed0", "Errors0"]);
    expect(await sampleCount(double.url)).toBe(SAMPLE_OBJECTS);

    const second = await exportTo(path.join(home, "second.csv"));
    expect(second).toBe(first);
  });
});
