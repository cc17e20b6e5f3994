// A large CSV in the real program's window: imported through the file control and inserted in chunks of
// the batch size through the native fetch, the Weaviate double then holding every row exactly once.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { elementWithText, pageRequestsTo, typeText } from "./support/pageDriving";
import { command } from "./support/webdriver";

const SEED = {
  classes: [{ class: "Row", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }] }],
  objects: [],
};

const ROWS = 10_000;
const BATCH = 100;
// Titles long enough that the editor text (over two million characters) is read, given its ids and
// written back in steps, with turns of the page between them.
const FILLER = " " + "x".repeat(220);
const CSV = "title,n\n" + Array.from({ length: ROWS }, (_, index) => `row ${index + 1}${FILLER},${index + 1}`).join("\n") + "\n";

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

interface SentObject {
  class: string;
  id: string;
  properties: { title: string; n: number };
}

describe("a large CSV inserted in chunks in the desktop window", () => {
  let double: RunningDouble;
  let desktop: Desktop;
  let folder: string;
  beforeAll(async () => {
    folder = mkdtempSync(path.join(tmpdir(), "korvane-insert-chunks-"));
    double = await startWeaviateDouble({ port: 0, seed: SEED });
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it(`imports ${ROWS} rows and leaves the double holding each of them once`, async () => {
    const { session } = desktop;
    const file = path.join(folder, "rows.csv");
    writeFileSync(file, CSV, "utf8");

    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    await session.click(await elementWithText(session, ".tabs button", "insert"));
    await session.waitFor("return !!document.querySelector('.insert-grid textarea')");
    expect(await session.execute("return document.querySelector('.insert-toolbar select.batch-size').value")).toBe(String(BATCH));

    const input = await session.find(".insert-toolbar .file-input input");
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${input}/value`, { text: file });
    await session.waitFor("return document.querySelector('.insert-toolbar .file-name')?.textContent === 'rows.csv'");
    // The rows are in once the editor has switched to its window for texts of very many lines.
    await session.waitFor("return !!document.querySelector('.insert-grid .payload-window textarea')");

    await session.click(await session.find(".insert-grid .panel-title button"));
    await session.waitFor(
      "const button = document.querySelector('.insert-grid .panel-title button');" +
        "return !button.disabled && button.textContent === 'Insert' && !!document.querySelector('.insert-result')",
      { timeoutMs: 300_000, intervalMs: 500 },
    );
    const cards = await session.execute<string[]>(
      "return [...document.querySelectorAll('.insert-result .summary-grid article')].map((card) => card.textContent)",
    );
    expect(cards).toStrictEqual([`Inserted${ROWS}`, "Failed0", "Errors0"]);

    // Chunks of the batch size, in payload order, every object with an id of its own.
    const sent = (await pageRequestsTo(double.url, "POST", "/v1/batch/objects")).map(
      (post) => (JSON.parse(post.body!) as { objects: SentObject[] }).objects,
    );
    expect(sent.map((objects) => objects.length)).toStrictEqual(Array(ROWS / BATCH).fill(BATCH));
    const objects = sent.flat();
    expect(objects.map((object) => object.properties.n)).toStrictEqual(Array.from({ length: ROWS }, (_, index) => index + 1));
    expect(new Set(objects.map((object) => object.id)).size).toBe(ROWS);

    const listed = (await (await fetch(`${double.url}/v1/objects?class=Row&limit=${ROWS}`, { signal: AbortSignal.timeout(30_000) })).json()) as {
      objects: { id: string; properties: { title: string; n: number } }[];
    };
    expect(listed.objects.length).toBe(ROWS);
    const byId = new Map(listed.objects.map((object) => [object.id, object.properties]));
    for (const object of objects) expect(byId.get(object.id)).toStrictEqual(object.properties);
  });
});
