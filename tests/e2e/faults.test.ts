// A server that fails at random, seeded: connections dropped before and after the head, 500, 502 and 503,
// 429 with Retry-After, answers cut short after the write was stored, and 5 s delays, a bounded number of
// each run. A chunked insert of 10,000 objects and 50 pages of Browse lose nothing: the double holds
// each object once, each page shows what the server holds, every failure says so, and no spinner stays.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { DoubleFault } from "./support/double";
import { useWorkbenchRig } from "./support/rig";
import { insertSel as ins } from "./support/insertTab";
import { objectsSel as obj, openObjectsTab, waitForObjectsIdle } from "./support/objectsTab";
import { connect, tab } from "./support/workbench";

const SEED = {
  classes: [{ class: "Row", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }] }],
  objects: [],
};
const rig = useWorkbenchRig({ seed: SEED });

const ROWS = 10_000;
const title = (index: number) => `row ${index + 1}`;

const FAULTS: Omit<DoubleFault, "path" | "method">[] = [
  { drop: "before-head" },
  { drop: "after-head", status: 200 },
  { status: 500, reason: "Internal Server Error", body: '{"error":[{"message":"scripted failure"}]}' },
  { status: 502, reason: "Bad Gateway", body: "<html>bad gateway</html>", contentType: "text/html" },
  { status: 503, reason: "Service Unavailable" },
  { status: 429, reason: "Too Many Requests", headers: { "Retry-After": "1" } },
  { truncateAfter: 9 },
  { delayMs: 5000 },
];

// A small seeded generator (mulberry32): the same seed, the same run.
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Scripts the next `slots` requests of `method` and `path`: `count` of them, chosen by the seed, fail
// with a fault chosen by the seed; the others are answered as usual (a fault that only waits 0 ms).
async function scheduleFaults(method: string, path: string, slots: number, count: number, seed: number): Promise<string[]> {
  const random = seeded(seed);
  const failing = new Set<number>();
  while (failing.size < count) failing.add(Math.floor(random() * slots));
  const chosen: string[] = [];
  for (let slot = 0; slot < slots; slot++) {
    if (!failing.has(slot)) {
      await rig.double.fault({ method, path, delayMs: 0 });
      continue;
    }
    const fault = FAULTS[Math.floor(random() * FAULTS.length)];
    chosen.push(JSON.stringify(fault));
    await rig.double.fault({ method, path, ...fault });
  }
  return chosen;
}

// Every object of the class as the double holds it, in its listing order.
async function storedRows(): Promise<{ id: string; title: string }[]> {
  const rows: { id: string; title: string }[] = [];
  for (let after = ""; ; ) {
    const response = await fetch(`${rig.doubleUrl}/v1/objects?class=Row&limit=1000${after ? "&after=" + after : ""}`, {
      signal: AbortSignal.timeout(10_000),
    });
    const page = ((await response.json()) as { objects: { id: string; properties: { title: string } }[] }).objects;
    if (page.length === 0) return rows;
    rows.push(...page.map((object) => ({ id: object.id, title: object.properties.title })));
    after = page[page.length - 1].id;
  }
}

// Nothing shows work in progress: no insert progress, no listing running.
async function noSpinner(page: Page): Promise<void> {
  expect(await page.locator(".insert-grid progress.insert-progress").count()).toBe(0);
  expect(await page.locator(obj.search, { hasText: /^…$/ }).count()).toBe(0);
}

const shownIds = (page: Page) =>
  page.locator(`${obj.cards} .object-id`).evaluateAll((labels) => labels.map((label) => label.getAttribute("title") ?? ""));

describe("a server that fails at random", () => {
  it("stores each of 10,000 objects of a chunked insert exactly once, every failure reported", { timeout: 240_000 }, async () => {
    const page = await rig.openWorkbench();
    page.setDefaultTimeout(120_000);
    await connect(page, { endpoint: rig.doubleUrl });
    await tab(page, "insert").click();
    await page.locator(ins.editor).waitFor();
    await page.selectOption(".insert-toolbar select.batch-size", "500");
    const csv = "title,n\n" + Array.from({ length: ROWS }, (_, index) => `${title(index)},${index + 1}`).join("\n") + "\n";
    await page.setInputFiles(ins.file, { name: "rows.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
    await page.waitForFunction((selector) => (document.querySelector(selector) as HTMLTextAreaElement).value.startsWith("["), ins.editor);
    const faults = await scheduleFaults("POST", "/v1/batch/objects", 30, 12, 10);

    // Insert until nothing failed: the failed objects go back into the editor and are sent again.
    for (let round = 0; round < 3; round++) {
      await page.click(ins.submit);
      await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Insert$/ }).waitFor();
      await noSpinner(page);
      const [, failed] = (await page.locator(ins.cards).allTextContents()).map((text) => Number(text.replace(/\D/g, "")));
      if (failed === 0) break;
      // Each object that failed is listed with the reason.
      const lines = await page.locator(".insert-result ul.insert-failures li").allTextContents();
      expect(lines).toHaveLength(failed);
      for (const line of lines) expect(line).toMatch(/^Object \d+: \S.+/);
      await page.click(".insert-result button.insert-retry-failed");
    }
    expect((await page.locator(ins.cards).allTextContents())[1]).toBe("Failed0");

    // The faults met the run: chunks were sent again.
    const posts = (await rig.double.requests()).filter((request) => request.method === "POST" && request.path === "/v1/batch/objects");
    expect(posts.length, faults.join("\n")).toBeGreaterThan(ROWS / 500);
    const rows = await storedRows();
    expect(new Set(rows.map((row) => row.id)).size, faults.join("\n")).toBe(rows.length);
    expect(rows.map((row) => row.title).sort()).toStrictEqual(Array.from({ length: ROWS }, (_, index) => title(index)).sort());
    // Still usable: another class list and tab open.
    await tab(page, "objects").click();
    await waitForObjectsIdle(page);
  });

  it("shows 50 pages of Browse as the server holds them, each failure said and recovered from", { timeout: 240_000 }, async () => {
    const objects = Array.from({ length: 600 }, (_, index) => ({ class: "Row", properties: { title: title(index), n: index + 1 } }));
    const stored = await fetch(`${rig.doubleUrl}/v1/batch/objects`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ objects }),
    });
    expect(stored.ok).toBe(true);
    const expected = (await storedRows()).map((row) => row.id);
    const page = await openObjectsTab(rig, "Row");
    page.setDefaultTimeout(60_000);
    const faults = await scheduleFaults("GET", "/v1/objects", 70, 10, 2);

    const shown: string[][] = [];
    let failures = 0;
    while (shown.length < 50) {
      if (shown.length > 0) await page.click("button.page-next");
      else await page.click(obj.search);
      await waitForObjectsIdle(page);
      await noSpinner(page);
      const error = await page.locator(obj.error).allTextContents();
      if (error.length > 0) {
        // Said in words, and nothing stale under it; Search starts over from the first page.
        failures++;
        expect(error[0], faults.join("\n")).toMatch(/\S/);
        expect(await page.locator(obj.cards).count()).toBe(0);
        shown.length = 0;
        expect(failures).toBeLessThanOrEqual(10);
        continue;
      }
      const ids = await shownIds(page);
      const from = shown.length * 10;
      expect(ids, `page ${shown.length + 1}`).toStrictEqual(expected.slice(from, from + 10));
      expect(await page.textContent(".page-range")).toBe(`Objects ${from + 1}–${from + 10}`);
      shown.push(ids);
    }
    expect(failures).toBeGreaterThan(0);
  });
});
