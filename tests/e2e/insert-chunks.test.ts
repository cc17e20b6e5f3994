// A batch larger than the batch size in Chromium against the Weaviate double: consecutive requests of at
// most that many objects, ids that make a second sending update instead of duplicate, the progress and
// Cancel, retries of a failed chunk, and the report of the objects that failed by payload position.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { insertSel as ins } from "./support/insertTab";
import { connect, tab } from "./support/workbench";

const SEED = {
  classes: [{ class: "Row", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }] }],
  objects: [],
};

const rig = useWorkbenchRig({ seed: SEED });

const run = {
  batchSize: ".insert-toolbar select.batch-size",
  progress: ".insert-grid progress.insert-progress",
  progressText: ".insert-grid .insert-progress-text",
  cancel: ".insert-grid button.insert-cancel",
  cancelled: ".insert-result .insert-cancelled",
  failures: ".insert-result ul.insert-failures li",
  retryFailed: ".insert-result button.insert-retry-failed",
  idsNote: ".insert-grid .insert-ids-note",
};

const ROWS = 1050;
const CSV = "title,n\n" + Array.from({ length: ROWS }, (_, index) => `row ${index + 1},${index + 1}`).join("\n") + "\n";

interface SentObject {
  id?: string;
  properties: { title: string; n: unknown };
}

async function openInsert(): Promise<Page> {
  const page = await rig.openWorkbench();
  page.setDefaultTimeout(30_000);
  await connect(page, { endpoint: rig.doubleUrl });
  await tab(page, "insert").click();
  await page.locator(ins.editor).waitFor();
  return page;
}

async function importRows(page: Page): Promise<void> {
  const before = await page.inputValue(ins.editor);
  await page.setInputFiles(ins.file, { name: "rows.csv", mimeType: "text/csv", buffer: Buffer.from(CSV) });
  await page.waitForFunction(([selector, old]) => (document.querySelector(selector) as HTMLTextAreaElement).value !== old, [
    ins.editor,
    before,
  ] as const);
}

// Presses Insert and waits until the run has ended.
async function insert(page: Page): Promise<void> {
  await page.click(ins.submit);
  await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Insert$/ }).waitFor();
}

async function batchPosts(): Promise<SentObject[][]> {
  const logged = await rig.double.requests();
  return logged
    .filter((request) => request.method === "POST" && request.path === "/v1/batch/objects")
    .map((request) => (JSON.parse(request.body!) as { objects: SentObject[] }).objects);
}

// The objects the double holds, by id.
async function stored(): Promise<Map<string, SentObject["properties"]>> {
  const response = await fetch(`${rig.doubleUrl}/v1/graphql`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ query: "{ Get { Row(limit: 5000) { title n _additional { id } } } }" }),
    signal: AbortSignal.timeout(10_000),
  });
  const rows = ((await response.json()) as { data: { Get: { Row: { title: string; n: number; _additional: { id: string } }[] } } }).data.Get.Row;
  return new Map(rows.map((row) => [row._additional.id, { title: row.title, n: row.n }]));
}

const cards = (page: Page) => page.locator(ins.cards).allTextContents();
const titles = (objects: SentObject[]) => objects.map((object) => object.properties.title);
const expectedTitles = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, index) => `row ${from + index}`);

describe("a batch in chunks", () => {
  it("sends 1,050 objects as 11 requests of at most 100 in payload order, each object stored once", async () => {
    const page = await openInsert();
    expect(await page.inputValue(run.batchSize)).toBe("100");
    expect(await page.locator(`${run.batchSize} option`).allTextContents()).toStrictEqual(["50", "100", "200", "500"]);
    await importRows(page);
    await insert(page);
    const posts = await batchPosts();
    expect(posts.map((objects) => objects.length)).toStrictEqual([...Array(10).fill(100), 50]);
    expect(titles(posts.flat())).toStrictEqual(expectedTitles(1, ROWS));
    const held = await stored();
    expect(held.size).toBe(ROWS);
    for (const object of posts.flat()) expect(held.get(object.id!)).toStrictEqual(object.properties);
    expect(await cards(page)).toStrictEqual(["Inserted" + ROWS, "Failed0", "Errors0"]);
    // The ids sent stand in the editor now.
    const editor = JSON.parse(await page.inputValue(ins.editor)) as SentObject[];
    expect(editor.map((object) => object.id)).toStrictEqual(posts.flat().map((object) => object.id));
    expect(await page.textContent(run.idsNote)).toContain("sending this text again updates them");
  });

  it("updates the same objects when the same text is sent twice, adding none", async () => {
    const page = await openInsert();
    await page.selectOption(run.batchSize, "500");
    await importRows(page);
    await insert(page);
    await insert(page);
    const posts = await batchPosts();
    expect(posts.map((objects) => objects.length)).toStrictEqual([500, 500, 50, 500, 500, 50]);
    expect(posts.slice(3).flat()).toStrictEqual(posts.slice(0, 3).flat());
    expect((await stored()).size).toBe(ROWS);
  });

  it("shows the progress and stops after the request in flight on Cancel", async () => {
    const page = await openInsert();
    await importRows(page);
    // The first three requests are slow, so Cancel is pressed while the third is on its way.
    await rig.double.fault({ path: "/v1/batch/objects", method: "POST", delayMs: 2000, times: 3 });
    await page.click(ins.submit);
    await page.locator(run.progressText, { hasText: /^200 of 1,050 objects$/ }).waitFor();
    expect(await page.locator(ins.submit).isDisabled()).toBe(true);
    expect(await page.getAttribute(run.progress, "value")).toBe("200");
    await page.click(run.cancel);
    await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Insert$/ }).waitFor();
    expect(await page.textContent(run.cancelled)).toBe("Cancelled after 300 of 1,050 objects.");
    expect(await cards(page)).toStrictEqual(["Inserted300", "Failed0", "Errors0"]);
    expect(await page.locator(run.progress).count()).toBe(0);
    expect((await batchPosts()).length).toBe(3);
    expect((await stored()).size).toBe(300);
  });

  it("reads and writes back a text of megabytes in steps, sending it as a small one", async () => {
    const page = await openInsert();
    // Over two million characters: the text is read, given its ids and written back in turns of the page.
    const objects = Array.from({ length: ROWS }, (_, index) => ({ title: `row ${index + 1} ` + "x".repeat(2100), n: index + 1 }));
    await page.setInputFiles(ins.file, { name: "rows.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(objects)) });
    await page.locator(ins.fileName, { hasText: /^rows\.json$/ }).waitFor();
    await page.waitForFunction((selector) => (document.querySelector(selector) as HTMLTextAreaElement).value.startsWith('[{"title"'), ins.editor);
    await insert(page);
    const posts = await batchPosts();
    expect(posts.map((chunk) => chunk.length)).toStrictEqual([...Array(10).fill(100), 50]);
    expect(posts.flat().map((object) => object.properties)).toStrictEqual(objects);
    expect(JSON.parse(await page.inputValue(ins.editor))).toStrictEqual(posts.flat());
    await insert(page);
    expect((await batchPosts()).slice(11)).toStrictEqual(posts);
    expect((await stored()).size).toBe(ROWS);
  });

  it("sends a payload that fits one batch as one request, without ids", async () => {
    const page = await openInsert();
    await page.fill(ins.editor, JSON.stringify(Array.from({ length: 100 }, (_, index) => ({ title: `t${index}` }))));
    await insert(page);
    const posts = await batchPosts();
    expect(posts.length).toBe(1);
    expect(posts[0].some((object) => object.id !== undefined)).toBe(false);
    expect(await page.locator(run.idsNote).count()).toBe(0);
  });
});

describe("retries and the report", () => {
  it("tries a chunk that fails twice again, storing its objects once", async () => {
    const page = await openInsert();
    await importRows(page);
    await rig.double.fault({ path: "/v1/batch/objects", method: "POST", status: 503, reason: "Service Unavailable", times: 2 });
    await insert(page);
    const posts = await batchPosts();
    expect(posts.length).toBe(13);
    expect(posts[1]).toStrictEqual(posts[0]);
    expect(posts[2]).toStrictEqual(posts[0]);
    expect((await stored()).size).toBe(ROWS);
    expect(await cards(page)).toStrictEqual(["Inserted" + ROWS, "Failed0", "Errors0"]);
  });

  it("tries a chunk answered 429 again after its Retry-After, storing its objects once", async () => {
    const page = await openInsert();
    await importRows(page);
    await rig.double.fault({
      path: "/v1/batch/objects",
      method: "POST",
      status: 429,
      reason: "Too Many Requests",
      headers: { "Retry-After": "2" },
    });
    await insert(page);
    const posts = await batchPosts();
    expect(posts.map((objects) => objects.length)).toStrictEqual([100, ...Array(10).fill(100), 50]);
    expect(posts[1]).toStrictEqual(posts[0]);
    expect(titles(posts.slice(1).flat())).toStrictEqual(expectedTitles(1, ROWS));
    expect((await stored()).size).toBe(ROWS);
    expect(await cards(page)).toStrictEqual(["Inserted" + ROWS, "Failed0", "Errors0"]);
    // Only a lower bound: the retry waited the server's 2 s, not the first default wait of 1 s.
    const [refused, retried] = (await rig.double.requests()).filter(
      (request) => request.method === "POST" && request.path === "/v1/batch/objects",
    );
    expect(retried.at - refused.at).toBeGreaterThanOrEqual(1900);
  });

  it("reports the objects of a chunk that fails four times, stores the rest, and retries only the failed ones", async () => {
    const page = await openInsert();
    await importRows(page);
    await rig.double.fault({ path: "/v1/batch/objects", method: "POST", status: 503, reason: "Service Unavailable", times: 4 });
    await insert(page);
    expect((await batchPosts()).length).toBe(14);
    expect(await cards(page)).toStrictEqual(["Inserted950", "Failed100", "Errors1"]);
    const lines = await page.locator(run.failures).allTextContents();
    expect(lines).toStrictEqual(Array.from({ length: 100 }, (_, index) => `Object ${index + 1}: Weaviate returned 503 Service Unavailable`));
    expect((await stored()).size).toBe(950);

    const firstChunk = (await batchPosts())[0];
    await page.click(run.retryFailed);
    expect(JSON.parse(await page.inputValue(ins.editor))).toStrictEqual(firstChunk);
    await rig.double.clearRequests();
    await insert(page);
    expect(await batchPosts()).toStrictEqual([firstChunk]);
    expect((await stored()).size).toBe(ROWS);
  });

  it("numbers the objects the double refuses by their position in the payload", async () => {
    const page = await openInsert();
    const objects = Array.from({ length: 150 }, (_, index) => ({ title: `t${index + 1}`, n: index === 6 || index === 122 ? "x" : index }));
    await page.selectOption(run.batchSize, "50");
    await page.fill(ins.editor, JSON.stringify(objects));
    await insert(page);
    expect(await cards(page)).toStrictEqual(["Inserted148", "Failed2", "Errors2"]);
    const lines = await page.locator(run.failures).allTextContents();
    expect(lines.map((line) => line.slice(0, line.indexOf(":")))).toStrictEqual(["Object 7", "Object 123"]);
    expect(lines[0]).toMatch(/^Object 7: .+/);
    await page.click(run.retryFailed);
    const retried = JSON.parse(await page.inputValue(ins.editor)) as SentObject[];
    expect(titles(retried)).toStrictEqual(["t7", "t123"]);
    const sent = (await batchPosts()).flat();
    expect(retried.map((object) => object.id)).toStrictEqual([sent[6].id, sent[122].id]);
  });
});
