// A server that fails at random, seeded (support/faultRun.ts): connections dropped before and after the
// head, 500, 502 and 503, 429 with Retry-After, answers cut short after the write was stored, and 5 s
// delays, a bounded number of each run. A chunked insert of 10,000 objects, an export of 10,000 and 50
// pages of Browse lose nothing: the double holds each object once, the export's file is what the double
// holds, each page shows what the server holds, every failure says so, and no spinner stays.
import { describe, expect, it } from "vitest";
import { readFile } from "node:fs/promises";
import type { Download, Page } from "playwright-core";
import { scheduleFaults, storedObjects } from "./support/faultRun";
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

// Nothing shows work in progress: no insert progress, no listing running.
async function noSpinner(page: Page): Promise<void> {
  expect(await page.locator(".insert-grid progress.insert-progress").count()).toBe(0);
  expect(await page.locator(obj.search, { hasText: /^…$/ }).count()).toBe(0);
}

const shownIds = (page: Page) =>
  page.locator(`${obj.cards} .object-id`).evaluateAll((labels) => labels.map((label) => label.getAttribute("title") ?? ""));

// Stores `count` objects of Row through the double's own batch route, not through the page.
async function storeRows(count: number): Promise<void> {
  for (let from = 0; from < count; from += 1000) {
    const objects = Array.from({ length: Math.min(1000, count - from) }, (_, index) => ({
      class: "Row",
      properties: { title: title(from + index), n: from + index + 1 },
    }));
    const response = await fetch(`${rig.doubleUrl}/v1/batch/objects`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ objects }),
      signal: AbortSignal.timeout(20_000),
    });
    expect(response.ok).toBe(true);
  }
}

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
    const faults = await scheduleFaults(rig.double, { method: "POST", path: "/v1/batch/objects", slots: 30, count: 12, seed: 10 });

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
    const rows = await storedObjects(rig.doubleUrl, "Row");
    expect(new Set(rows.map((row) => row.id)).size, faults.join("\n")).toBe(rows.length);
    expect(rows.map((row) => row.title).sort()).toStrictEqual(Array.from({ length: ROWS }, (_, index) => title(index)).sort());
    // Still usable: another class list and tab open.
    await tab(page, "objects").click();
    await waitForObjectsIdle(page);
  });

  it("shows 50 pages of Browse as the server holds them, each failure said and recovered from", { timeout: 240_000 }, async () => {
    await storeRows(600);
    const expected = (await storedObjects(rig.doubleUrl, "Row")).map((row) => row.id);
    const page = await openObjectsTab(rig, "Row");
    page.setDefaultTimeout(60_000);
    const faults = await scheduleFaults(rig.double, { method: "GET", path: "/v1/objects", slots: 70, count: 10, seed: 2 });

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

  it("exports 10,000 objects as the double holds them, each failed try said and nothing saved", { timeout: 240_000 }, async () => {
    await storeRows(ROWS);
    const rows = await storedObjects(rig.doubleUrl, "Row");
    const page = await openObjectsTab(rig, "Row");
    page.setDefaultTimeout(60_000);
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));
    const dialog = page.locator(".export-dialog");
    const faults = await scheduleFaults(rig.double, { method: "GET", path: "/v1/objects", slots: 400, count: 5, seed: 17 });

    let failures = 0;
    for (let tries = 0; ; tries++) {
      expect(tries, faults.join("\n")).toBeLessThanOrEqual(5);
      if (tries === 0) {
        await page.click("button.export-btn");
        await dialog.locator(".export-option", { hasText: /^JSON Lines$/ }).click();
        await dialog.locator(".export-option", { hasText: /^All objects of Row$/ }).click();
      }
      await dialog.locator("button.export-run").click();
      // Ended: the receipt of its file, or the reason, with no progress.
      await expect
        .poll(async () => (await dialog.locator(".export-done").count()) > 0 || (await dialog.locator(".error-message").count()) > 0, { timeout: 120_000 })
        .toBe(true);
      if ((await dialog.locator(".export-done").count()) > 0) break;
      failures++;
      expect(await dialog.locator(".error-message").textContent()).toMatch(/^Export failed: \S/);
      expect(await dialog.locator(".export-progress").count()).toBe(0);
      expect(await dialog.locator("button.export-run").isEnabled()).toBe(true);
      expect(downloads).toEqual([]);
    }
    await expect.poll(() => downloads.length).toBe(1);
    expect(failures).toBeGreaterThan(0);
    const text = await readFile((await downloads[0].path())!, "utf8");
    const records = text.slice(0, -1).split("\n").map((line) => JSON.parse(line) as { id: string; properties: { title: string } });
    expect(records.map((record) => ({ id: record.id, title: record.properties.title }))).toStrictEqual(rows);
    await noSpinner(page);
  });
});
