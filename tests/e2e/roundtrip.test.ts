// Export, then import, of a whole class in Chromium against the double: a class with every data type,
// 500 objects with vectors, exported in each format, deleted and created again from its schema, the file
// imported in the Insert tab (twice: ids are kept, so the second import replaces instead of copying),
// and exported again. The second file is the first (the server's own times aside).
import { describe, expect, it } from "vitest";
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { tab } from "./support/workbench";
import { openObjectsTab, settleAfter } from "./support/objectsTab";
import { insertSel as ins } from "./support/insertTab";
import { SAMPLE, SAMPLE_OBJECTS, loadEveryType, recreateSample, sampleCount, withoutTimes } from "./support/everyType";

const rig = useWorkbenchRig();

type Format = "JSON array" | "JSON Lines" | "CSV";
const dialog = (page: Page) => page.locator(".export-dialog");

async function exported(page: Page, format: Format): Promise<{ name: string; text: string }> {
  await page.click("button.export-btn");
  await dialog(page).locator(".export-option", { hasText: new RegExp(`^${format}$`) }).click();
  await dialog(page).locator(".export-option", { hasText: `All objects of ${SAMPLE}` }).click();
  await dialog(page).locator(".export-vectors input").setChecked(true);
  expect(await dialog(page).locator(".export-note").textContent()).toBe(
    "Cells that a spreadsheet would run as formulas get a leading '. Importing the file here removes it.",
  );
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 30_000 }), dialog(page).locator("button.export-run").click()]);
  const text = await readFile((await download.path())!, "utf8");
  const name = download.suggestedFilename();
  expect(await dialog(page).locator(".export-done").textContent()).toBe(`Saved ${SAMPLE_OBJECTS} objects to ${name}.`);
  await dialog(page).locator("button.export-cancel").click();
  await dialog(page).waitFor({ state: "detached" });
  return { name, text };
}

async function cards(page: Page): Promise<string[]> {
  return page.locator(ins.cards).evaluateAll((articles) => articles.map((article) => article.textContent ?? ""));
}

// Chooses the file in the Insert tab, waits until the editor holds its objects (tens of thousands of
// lines: the windowed editor), and inserts them.
async function importAndInsert(page: Page, file: { name: string; text: string }): Promise<void> {
  await page.click(ins.reset);
  await page.locator(ins.frame).waitFor({ state: "detached" });
  await page.setInputFiles(ins.file, { name: file.name, mimeType: "application/octet-stream", buffer: Buffer.from(file.text) });
  await page.locator(`${ins.frame}, ${ins.error}`).first().waitFor({ timeout: 30_000 });
  expect(await page.locator(ins.error).allTextContents()).toStrictEqual([]);
  await page.click(ins.submit);
  await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Insert$/ }).waitFor({ timeout: 60_000 });
  expect(await cards(page)).toStrictEqual(["Inserted" + SAMPLE_OBJECTS, "Failed0", "Errors0"]);
}

describe("a whole class exported and imported again", () => {
  it.each([
    ["JSON array", "json"],
    ["JSON Lines", "jsonl"],
    ["CSV", "csv"],
  ] as [Format, string][])("as %s gives the same file again", async (format, ext) => {
    await loadEveryType(rig.doubleUrl);
    const page = await openObjectsTab(rig, SAMPLE);
    page.setDefaultTimeout(30_000);
    const first = await exported(page, format);
    expect(first.name.endsWith("." + ext)).toBe(true);

    await recreateSample(rig.doubleUrl);
    expect(await sampleCount(rig.doubleUrl)).toBe(0);
    await tab(page, "insert").click();
    await importAndInsert(page, first);
    expect(await sampleCount(rig.doubleUrl)).toBe(SAMPLE_OBJECTS);
    // The ids came with the file: the same file again replaces the objects.
    await importAndInsert(page, first);
    expect(await sampleCount(rig.doubleUrl)).toBe(SAMPLE_OBJECTS);

    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    const second = await exported(page, format);
    if (format === "CSV") expect(second.text).toBe(first.text);
    else expect(withoutTimes(second.text)).toBe(withoutTimes(first.text));
    expect(first.text.split("\n").length).toBeGreaterThan(SAMPLE_OBJECTS);
  });

  it("the class's unchanged templates are taken by the server", async () => {
    await loadEveryType(rig.doubleUrl);
    const page = await openObjectsTab(rig, SAMPLE);
    await tab(page, "insert").click();
    for (const mode of ["object", "batch"]) {
      await page.selectOption(ins.mode, mode);
      await page.click(ins.submit);
      await page.locator(ins.cards).first().waitFor();
      expect(await cards(page)).toStrictEqual(["Inserted1", "Failed0", "Errors0"]);
    }
    expect(await sampleCount(rig.doubleUrl)).toBe(SAMPLE_OBJECTS + 2);
  });
});
