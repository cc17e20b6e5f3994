// The fault run in the real program's window (Local mode, the page's own requests): a chunked insert of
// 1,000 objects and 30 pages of Browse while the double fails at random, seeded. Each object is stored
// once, each page shows what the server holds, every failure is said, and nothing is left running.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startWeaviateDouble, type WeaviateDouble } from "../weaviate-double/src/index";
import { DoubleControl } from "../e2e/support/double";
import { scheduleFaults, storedObjects } from "../e2e/support/faultRun";
import { startDesktop, type Desktop } from "./support/desktop";
import { elementWithText, typeText } from "./support/pageDriving";
import { command } from "./support/webdriver";

const SEED = {
  classes: [{ class: "Row", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }] }],
  objects: [],
};
const ROWS = 1000;
const PAGES = 30;
const title = (index: number) => `row ${index + 1}`;

// Nothing shows work in progress: no insert progress, no listing running.
const IDLE =
  "return !document.querySelector('.insert-grid progress.insert-progress') &&" +
  " ![...document.querySelectorAll('button.search-run-btn')].some((b) => b.textContent === '…')";

describe("a server that fails at random, in the desktop window", () => {
  let double: WeaviateDouble;
  let control: DoubleControl;
  let desktop: Desktop;
  let folder: string;
  beforeAll(async () => {
    folder = mkdtempSync(path.join(tmpdir(), "korvane-faults-"));
    [double, desktop] = await Promise.all([startWeaviateDouble({ port: 0, seed: SEED }), startDesktop()]);
    control = new DoubleControl(double.url);
  });
  afterAll(async () => {
    await Promise.allSettled([desktop?.close(), double?.close()]);
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const read = <T>(script: string, ...args: unknown[]) => desktop.session.execute<T>(script, ...args);

  it(`stores each of ${ROWS} objects once, then pages through them, every failure said`, { timeout: 280_000 }, async () => {
    const { session } = desktop;
    const file = path.join(folder, "rows.csv");
    writeFileSync(file, "title,n\n" + Array.from({ length: ROWS }, (_, index) => `${title(index)},${index + 1}`).join("\n") + "\n");
    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    await session.click(await elementWithText(session, ".tabs button", "insert"));
    await session.waitFor("return !!document.querySelector('.insert-grid textarea')");
    const input = await session.find(".insert-toolbar .file-input input");
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${input}/value`, { text: file });
    await session.waitFor("return document.querySelector('.insert-grid textarea').value.startsWith('[')");

    const insertFaults = await scheduleFaults(control, { method: "POST", path: "/v1/batch/objects", slots: 16, count: 6, seed: 5 });
    for (let round = 0; round < 3; round++) {
      await session.click(await session.find(".insert-grid .panel-title button"));
      await session.waitFor(
        "const button = document.querySelector('.insert-grid .panel-title button');" +
          "return !button.disabled && button.textContent === 'Insert' && !!document.querySelector('.insert-result')",
        { timeoutMs: 200_000, intervalMs: 250 },
      );
      expect(await read<boolean>(IDLE)).toBe(true);
      const cards = await read<string[]>("return [...document.querySelectorAll('.insert-result .summary-grid article')].map((c) => c.textContent)");
      const failed = Number(cards[1].replace(/\D/g, ""));
      if (failed === 0) break;
      const lines = await read<string[]>("return [...document.querySelectorAll('.insert-result ul.insert-failures li')].map((l) => l.textContent)");
      expect(lines).toHaveLength(failed);
      for (const line of lines) expect(line).toMatch(/^Object \d+: \S.+/);
      await session.click(await session.find(".insert-result button.insert-retry-failed"));
    }
    const rows = await storedObjects(double.url, "Row");
    expect(new Set(rows.map((row) => row.id)).size, insertFaults.join("\n")).toBe(rows.length);
    expect(rows.map((row) => row.title).sort()).toStrictEqual(Array.from({ length: ROWS }, (_, index) => title(index)).sort());

    await control.clearFaults();
    await session.click(await elementWithText(session, ".tabs button", "objects"));
    await session.waitFor("return document.querySelectorAll('.json-list > .object-card').length === 10", { timeoutMs: 20_000 });
    const expected = rows.map((row) => row.id);
    const browseFaults = await scheduleFaults(control, { method: "GET", path: "/v1/objects", slots: 45, count: 6, seed: 4 });
    let shown = 0;
    let failures = 0;
    while (shown < PAGES) {
      await session.click(await session.find(shown > 0 ? "button.page-next" : "button.search-run-btn"));
      await session.waitFor(
        "return [...document.querySelectorAll('button.search-run-btn')].some((b) => b.textContent === 'Search')",
        { timeoutMs: 20_000 },
      );
      const error = await read<string | null>("const e = document.querySelector('.search-panel > .error-message'); return e && e.textContent");
      if (error !== null) {
        // Said in words, nothing stale under it; Search starts over from the first page.
        failures++;
        expect(error, browseFaults.join("\n")).toMatch(/\S/);
        expect(await read<number>("return document.querySelectorAll('.json-list > .object-card').length")).toBe(0);
        expect(failures).toBeLessThanOrEqual(6);
        shown = 0;
        continue;
      }
      const ids = await read<string[]>("return [...document.querySelectorAll('.json-list > .object-card .object-id')].map((l) => l.title)");
      expect(ids, `page ${shown + 1}`).toStrictEqual(expected.slice(shown * 10, shown * 10 + 10));
      shown++;
    }
    expect(failures).toBeGreaterThan(0);
    expect(await read<boolean>(IDLE)).toBe(true);
  });
});
