// Export from the Objects tab in Chromium, against the double generating 20,000 objects in one class:
// the page and the whole class in each format, read back from the download and compared object by
// object with the double's own listing; a tenant's objects only; Cancel and a failed page save nothing.
import { describe, expect, it } from "vitest";
import { readFile } from "node:fs/promises";
import Papa from "papaparse";
import type { Download, Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass, connect, tab } from "./support/workbench";
import { addFilter, openObjectsTab, settleAfter } from "./support/objectsTab";

const OBJECTS = 20_000;
const CLASS = "Generated1";
const COLUMNS = ["id", "text1", "int2", "number3", "boolean4"];
const EXPORT_PAGE = 100;
const rig = useWorkbenchRig({ generate: { classes: 1, objects: OBJECTS } });

type Format = "JSON array" | "JSON Lines" | "CSV";
interface StoredObject {
  class: string;
  id: string;
  properties: Record<string, unknown>;
  tenant?: string;
  vectors?: Record<string, number[]>;
  [member: string]: unknown;
}

const dialog = (page: Page) => page.locator(".export-dialog");

// The double's own listing of the class, every object, in cursor order.
async function storeObjects(className: string, options: { tenant?: string; vectors?: boolean } = {}): Promise<StoredObject[]> {
  const all: StoredObject[] = [];
  const extra = (options.tenant ? `&tenant=${options.tenant}` : "") + (options.vectors ? "&include=vector" : "");
  for (let after = "", rounds = 0; rounds < 100; rounds++) {
    const url = `${rig.doubleUrl}/v1/objects?class=${className}&limit=5000&after=${after}${extra}`;
    const body = (await (await fetch(url, { signal: AbortSignal.timeout(20_000) })).json()) as { objects: StoredObject[] };
    // The listing leaves out the tenant its request named; an exported record names it.
    all.push(...body.objects.map((object) => (options.tenant ? { ...object, tenant: options.tenant } : object)));
    if (body.objects.length < 5000) return all;
    after = body.objects.at(-1)!.id;
  }
  throw new Error("the listing did not end");
}

async function chooseExport(page: Page, format: Format, scope: string, vectors: boolean): Promise<void> {
  await page.click("button.export-btn");
  await dialog(page).locator(".export-option", { hasText: new RegExp(`^${format}$`) }).click();
  await dialog(page).locator(".export-option", { hasText: new RegExp(`^${scope}$`) }).click();
  await dialog(page).locator(".export-vectors input").setChecked(vectors);
}

// Presses Export and reads the file of the download that follows.
async function exported(page: Page, format: Format, scope: string, vectors = false): Promise<{ name: string; text: string }> {
  await chooseExport(page, format, scope, vectors);
  const [download] = await Promise.all([
    page.waitForEvent("download", { timeout: 50_000 }),
    dialog(page).locator("button.export-run").click(),
  ]);
  const text = await readFile((await download.path())!, "utf8");
  // The receipt names the file and stays until the dialog is closed.
  const name = download.suggestedFilename();
  const receipt = await dialog(page).locator(".export-done").textContent();
  expect(receipt).toMatch(new RegExp(`^Saved [\\d,]+ objects? to ${name.replaceAll(".", "\\.")}\\.$`));
  expect(await dialog(page).locator("button.export-cancel").textContent()).toBe("Close");
  await dialog(page).locator("button.export-cancel").click();
  await dialog(page).waitFor({ state: "detached" });
  return { name, text };
}

function today(): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// Every record of a JSON Lines or JSON array file.
function recordsOf(format: Format, text: string): StoredObject[] {
  if (format === "JSON array") return JSON.parse(text) as StoredObject[];
  expect(text.endsWith("\n")).toBe(true);
  return text.slice(0, -1).split("\n").map((line) => JSON.parse(line) as StoredObject);
}

// The CSV rows read back as the store's values: numbers and booleans from their text, vectors from JSON.
function csvObjects(text: string, vectors: boolean): unknown[] {
  expect(text.endsWith("\r\n")).toBe(true);
  const rows = Papa.parse<string[]>(text.slice(0, -2), { newline: "\r\n" }).data;
  expect(rows[0]).toEqual(vectors ? [...COLUMNS, "vectors.default"] : COLUMNS);
  return rows.slice(1).map((row) => ({
    id: row[0],
    properties: { text1: row[1], int2: Number(row[2]), number3: Number(row[3]), boolean4: row[4] === "true" },
    ...(vectors ? { vectors: { default: JSON.parse(row[5]) as number[] } } : {}),
  }));
}

const csvShape = (object: StoredObject) => ({
  id: object.id,
  properties: { text1: object.properties.text1, int2: object.properties.int2, number3: object.properties.number3, boolean4: object.properties.boolean4 },
  ...(object.vectors ? { vectors: object.vectors } : {}),
});

const FORMATS: [Format, string, boolean][] = [
  ["JSON array", "json", false],
  ["JSON Lines", "jsonl", true],
  ["CSV", "csv", true],
];

describe("exporting the whole class", () => {
  it.each(FORMATS)("as %s (.%s, vectors %s) holds every stored object, in order, as the listing gives it", async (format, ext, vectors) => {
    const page = await openObjectsTab(rig, CLASS);
    const file = await exported(page, format, `All objects of ${CLASS}`, vectors);
    expect(file.name).toBe(`${CLASS}-${today()}.${ext}`);
    const store = await storeObjects(CLASS, { vectors });
    expect(store).toHaveLength(OBJECTS);
    if (format === "CSV") expect(csvObjects(file.text, vectors)).toEqual(store.map(csvShape));
    else expect(recordsOf(format, file.text)).toEqual(store);
  });

  it("shows its progress against the count, and the page answers while it runs", async () => {
    const page = await openObjectsTab(rig, CLASS);
    // Slow pages, so the progress can be read while it runs.
    await rig.double.fault({ method: "GET", path: "/v1/objects", times: 1000, delayMs: 20 });
    await chooseExport(page, "JSON Lines", `All objects of ${CLASS}`, false);
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));
    await dialog(page).locator("button.export-run").click();
    await expect
      .poll(() => dialog(page).locator(".export-progress").textContent(), { timeout: 20_000 })
      .toMatch(/^[1-9][\d,]* of 20,000 objects$/);
    expect(await dialog(page).locator("button.export-run").textContent()).toBe("Exporting…");
    // The page is not frozen: a script still runs between pages.
    expect(await page.evaluate(() => document.querySelectorAll(".export-dialog input:disabled").length)).toBe(6);
    await rig.double.clearFaults();
    await dialog(page).locator(".export-done", { hasText: /^Saved 20,000 objects to / }).waitFor({ timeout: 50_000 });
    await expect.poll(() => downloads.length).toBe(1);
  });
});

describe("the dialog", () => {
  it("offers the page only while objects are shown, and closes with Cancel or Escape without a request", async () => {
    const page = await openObjectsTab(rig, CLASS);
    await rig.double.clearRequests();
    await page.click("button.export-btn");
    expect(await dialog(page).locator(".export-option input:checked").evaluateAll((inputs) => inputs.map((input) => input.parentElement!.textContent))).toEqual([
      "JSON array",
      "Objects on this page",
    ]);
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    await page.click("button.search-clear-btn");
    await page.click("button.export-btn");
    expect(await dialog(page).locator(".export-option", { hasText: "Objects on this page" }).locator("input").isDisabled()).toBe(true);
    expect(await dialog(page).locator(".export-option", { hasText: `All objects of ${CLASS}` }).locator("input").isChecked()).toBe(true);
    await dialog(page).locator("button.export-cancel").click();
    await dialog(page).waitFor({ state: "detached" });
    expect(await rig.double.requests()).toEqual([]);
  });
});

describe("exporting the page", () => {
  it.each(FORMATS)("as %s (.%s) holds the objects shown; with vectors (%s) each is read again with them", async (format, _, vectors) => {
    const page = await openObjectsTab(rig, CLASS);
    const file = await exported(page, format, "Objects on this page", vectors);
    const shown = (await storeObjects(CLASS, { vectors })).slice(0, 10);
    if (format === "CSV") expect(csvObjects(file.text, vectors)).toEqual(shown.map(csvShape));
    else expect(recordsOf(format, file.text)).toEqual(shown);
  });
});

// A multi-tenant class made through the API: acme holds n = 0…249, globex n = 100…129.
async function seedTickets(): Promise<void> {
  const api = (path: string, body: unknown) =>
    fetch(rig.doubleUrl + path, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
      signal: AbortSignal.timeout(10_000),
    }).then((response) => expect(response.ok).toBe(true));
  await api("/v1/schema", {
    class: "Ticket",
    multiTenancyConfig: { enabled: true },
    properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }],
  });
  await api("/v1/schema/Ticket/tenants", [{ name: "acme" }, { name: "globex" }]);
  const objects = (tenant: string, from: number, count: number) =>
    Array.from({ length: count }, (_, i) => ({ class: "Ticket", tenant, properties: { title: `${tenant} ${i}, "quoted"`, n: from + i } }));
  await api("/v1/batch/objects", { objects: [...objects("acme", 0, 250), ...objects("globex", 100, 30)] });
}

// Ticket current with `tenant` chosen, its Objects tab listed.
async function openTickets(tenant: string): Promise<Page> {
  await seedTickets();
  const page = await rig.openWorkbench();
  await connect(page, { endpoint: rig.doubleUrl });
  await chooseClass(page, "Ticket");
  await page.locator("select.tenant-select option").first().waitFor({ state: "attached" });
  await page.selectOption("select.tenant-select", tenant);
  await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
  return page;
}

// A record of the filtered road, which reads GraphQL: the listing's form without its deprecated,
// always-null vectorWeights.
function withoutVectorWeights({ vectorWeights: _, ...record }: StoredObject): StoredObject {
  return record as StoredObject;
}

const byId = (a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

describe("a multi-tenant class", () => {
  it("exports the chosen tenant's objects only, each naming its tenant", async () => {
    const page = await openTickets("globex");
    const file = await exported(page, "CSV", "All objects of Ticket");
    const store = await storeObjects("Ticket", { tenant: "globex" });
    expect(store).toHaveLength(30);
    const rows = Papa.parse<string[]>(file.text.slice(0, -2), { newline: "\r\n" }).data;
    expect(rows).toEqual([["id", "title", "n"], ...store.map((object) => [object.id, object.properties.title, String(object.properties.n)])]);

    const json = await exported(page, "JSON Lines", "All objects of Ticket");
    const records = recordsOf("JSON Lines", json.text);
    expect(records).toEqual(store);
    expect(records.every((object) => object.tenant === "globex")).toBe(true);
  });
});

describe("with filters", () => {
  it("exports the filtered objects of the whole class through GraphQL, as the listing's records with their vectors", async () => {
    const page = await openObjectsTab(rig, CLASS);
    await addFilter(page, "int2", "LessThan", "100");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click("button.search-run-btn"));
    await rig.double.clearRequests();
    const file = await exported(page, "CSV", `All objects of ${CLASS}`, true);
    const sent = (await rig.double.requests()).filter((r) => r.method !== "OPTIONS");
    const expected = (await storeObjects(CLASS, { vectors: true })).filter((object) => (object.properties.int2 as number) < 100);
    expect(expected.length).toBeGreaterThan(EXPORT_PAGE * 2);
    expect((csvObjects(file.text, true) as { id: string }[]).sort(byId)).toEqual(expected.map(csvShape).sort(byId));
    // Every page went through a filtered Get: none through the listing, which would take the whole class.
    expect(sent.filter((r) => r.path.startsWith("/v1/objects"))).toEqual([]);
    const queries = sent.map((r) => (JSON.parse(r.body!) as { query: string }).query);
    expect(queries.slice(1).every((query) => query.includes('where: {path: ["int2"], operator: LessThan, valueInt: 100}'))).toBe(true);
    expect(queries).toHaveLength(1 + Math.ceil((expected.length + 1) / EXPORT_PAGE));
  });

  it("exports the filtered page as whole objects, as the listing gives them, without reading them again", async () => {
    const page = await openObjectsTab(rig, CLASS);
    await addFilter(page, "int2", "LessThan", "100");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click("button.search-run-btn"));
    await rig.double.clearRequests();
    const file = await exported(page, "JSON Lines", "Objects on this page");
    // The filtered listing read whole objects: the page is saved as shown.
    expect((await rig.double.requests()).filter((r) => r.method !== "OPTIONS")).toEqual([]);
    const records = recordsOf("JSON Lines", file.text);
    expect(records).toHaveLength(10);
    const store = new Map((await storeObjects(CLASS)).map((object) => [object.id, withoutVectorWeights(object)]));
    expect(records).toEqual(records.map((record) => store.get(record.id)));
    expect(records.every((record) => (record.properties.int2 as number) < 100)).toBe(true);
  });

  it("exports the filtered objects of the chosen tenant only", async () => {
    const page = await openTickets("acme");
    await addFilter(page, "n", "GreaterThanEqual", "100");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click("button.search-run-btn"));
    const file = await exported(page, "JSON Lines", "All objects of Ticket");
    const expected = (await storeObjects("Ticket", { tenant: "acme" })).filter((object) => (object.properties.n as number) >= 100);
    expect(expected).toHaveLength(150);
    expect(recordsOf("JSON Lines", file.text).sort(byId)).toEqual(expected.map(withoutVectorWeights).sort(byId));
  });
});

describe("an export that does not finish saves nothing", () => {
  it("Cancel stops it after the page in flight", async () => {
    const page = await openObjectsTab(rig, CLASS);
    await rig.double.fault({ method: "GET", path: "/v1/objects", times: 1000, delayMs: 30 });
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));
    await chooseExport(page, "CSV", `All objects of ${CLASS}`, false);
    await rig.double.clearRequests();
    await dialog(page).locator("button.export-run").click();
    await expect.poll(() => dialog(page).locator(".export-progress").textContent(), { timeout: 20_000 }).toMatch(/^[1-9],?\d*00 of/);
    await dialog(page).locator("button.export-cancel").click();
    await dialog(page).waitFor({ state: "detached" });
    const pagesRead = (await rig.double.requests()).filter((r) => r.path.startsWith("/v1/objects?")).length;
    expect(pagesRead).toBeLessThan(OBJECTS / 100);
    // No more pages are asked for once it has stopped, and no file arrives.
    await page.waitForTimeout(300);
    expect((await rig.double.requests()).filter((r) => r.path.startsWith("/v1/objects?")).length).toBe(pagesRead);
    expect(downloads).toEqual([]);
    // The tab is usable at once.
    await settleAfter(page, "GET", "/v1/objects", () => page.click("button.search-run-btn"));
  });

  it("a failed page ends it with the server's reason, and the next try goes through", async () => {
    const page = await openObjectsTab(rig, CLASS);
    const downloads: Download[] = [];
    page.on("download", (download) => downloads.push(download));
    // Three pages answer, the fourth fails.
    await rig.double.fault({ method: "GET", path: "/v1/objects", times: 3, delayMs: 1 });
    await rig.double.fault({ method: "GET", path: "/v1/objects", status: 500, reason: "Internal Server Error" });
    await chooseExport(page, "JSON array", `All objects of ${CLASS}`, false);
    await dialog(page).locator("button.export-run").click();
    await expect.poll(() => dialog(page).locator(".error-message").textContent()).toBe("Export failed: Weaviate returned 500 Internal Server Error");
    expect(await dialog(page).locator(".export-progress").count()).toBe(0);
    expect(await dialog(page).locator("button.export-run").isEnabled()).toBe(true);
    await page.waitForTimeout(300);
    expect(downloads).toEqual([]);

    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 50_000 }), dialog(page).locator("button.export-run").click()]);
    expect((JSON.parse(await readFile((await download.path())!, "utf8")) as unknown[]).length).toBe(OBJECTS);
  });
});
