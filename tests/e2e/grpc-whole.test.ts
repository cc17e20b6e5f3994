// Whole objects on the gRPC API's JSON road, in Chromium against the double with GraphQL and REST Search
// switched off: a class with blobs (one of them nested) and a reference that may point to two classes,
// browsed with a filter and exported, each record the same as the REST record of its object.
import { describe, expect, it } from "vitest";
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { useWorkbenchRig, type WorkbenchRig } from "./support/rig";
import { addFilter, objectsSel as obj, openObjectsTab, settleAfter, shownObjects } from "./support/objectsTab";

const SEARCH = "/v1/grpc-web/weaviate.v1.Weaviate/Search";
const CRATE = "Crate";

interface StoredObject {
  id: string;
  properties: Record<string, unknown>;
  [member: string]: unknown;
}

// Seed objects of the double the crates point to.
const ARTICLES = ["021be312-e429-5a51-bd65-f513eecbb2c8", "8ea299d8-efcb-5be3-b6aa-1c122e6f70e7", "a0a38661-223b-5d3e-aedf-81eda2799f1e"];
const NOTES = ["e9065d54-292b-50f2-8233-12a1cb657b35", "fda9daae-6ecd-51f2-8311-c7f0f3145f52"];
const AUTHOR = "56affa3b-ea4d-54d4-917f-dd6e3d8da994";

const CRATE_CLASS = {
  class: CRATE,
  vectorizer: "none",
  properties: [
    { name: "label", dataType: ["text"] },
    { name: "weight", dataType: ["int"] },
    { name: "image", dataType: ["blob"] },
    { name: "meta", dataType: ["object"], nestedProperties: [{ name: "note", dataType: ["text"] }, { name: "thumb", dataType: ["blob"] }] },
    { name: "holds", dataType: ["Article", "Note"] },
    { name: "packedBy", dataType: ["Author"] },
  ],
};

const crateId = (n: number) => `c0000000-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;
const beacon = (className: string, id: string) => ({ beacon: `weaviate://localhost/${className}/${id}` });

// Twelve crates; the heavier ones (weight > 4) hold articles and notes in turn, some hold none, some
// lack a blob.
function crate(n: number): Record<string, unknown> {
  const holds = [beacon("Note", NOTES[n % 2]), beacon("Article", ARTICLES[n % 3]), beacon("Note", NOTES[(n + 1) % 2])].slice(0, n % 4);
  const properties: Record<string, unknown> = {
    label: "crate " + n,
    weight: n,
    meta: { note: "n" + n, ...(n % 3 === 0 ? {} : { thumb: Buffer.from("thumb " + n).toString("base64") }) },
    packedBy: [beacon("Author", AUTHOR)],
    ...(holds.length === 0 ? {} : { holds }),
    ...(n % 5 === 0 ? {} : { image: Buffer.from("image of crate " + n).toString("base64") }),
  };
  return { class: CRATE, id: crateId(n), properties, vector: [n, 1, 0.5] };
}

async function send(url: string, method: string, body: unknown): Promise<void> {
  const response = await fetch(url, {
    method,
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(20_000),
  });
  if (!response.ok) throw new Error(`${method} ${url}: ${response.status} ${await response.text()}`);
}

async function loadCrates(rig: WorkbenchRig): Promise<void> {
  await send(rig.doubleUrl + "/v1/schema", "POST", CRATE_CLASS);
  await send(rig.doubleUrl + "/v1/batch/objects", "POST", { objects: Array.from({ length: 12 }, (_, n) => crate(n)) });
}

// The REST records of the heavier crates, as the double's listing gives them (but for the deprecated,
// always-null vectorWeights that no other road has).
async function heavyCrates(rig: WorkbenchRig): Promise<StoredObject[]> {
  const body = (await (await fetch(`${rig.doubleUrl}/v1/objects?class=${CRATE}&limit=100`)).json()) as { objects: StoredObject[] };
  return body.objects
    .filter((object) => (object.properties.weight as number) > 4)
    .map(({ vectorWeights, ...record }) => {
      expect(vectorWeights).toBeNull();
      return record as StoredObject;
    })
    .sort(byId);
}

const byId = (a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

async function exported(page: Page): Promise<StoredObject[]> {
  await page.click("button.export-btn");
  const dialog = page.locator(".export-dialog");
  await dialog.locator(".export-option", { hasText: /^JSON Lines$/ }).click();
  await dialog.locator(".export-option", { hasText: new RegExp(`^All objects of ${CRATE}$`) }).click();
  const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator("button.export-run").click()]);
  const text = await readFile((await download.path())!, "utf8");
  return text.trim().split("\n").map((line) => JSON.parse(line) as StoredObject);
}

describe("whole objects through the gRPC API with GraphQL and REST Search switched off", () => {
  const rig = useWorkbenchRig({ profile: "1.39", graphql: false, restSearch: "off", classOrder: "stable" });

  it("browses and exports a filter's objects with their blobs and every reference, as their REST records", async () => {
    await loadCrates(rig);
    const expected = await heavyCrates(rig);
    expect(expected).toHaveLength(7);
    // The cases the test is about are there: blobs, nested blobs, both classes in one reference.
    expect(expected.filter((object) => object.properties.image !== undefined).length).toBeGreaterThan(3);
    expect(expected.some((object) => JSON.stringify(object.properties.holds ?? []).includes("/Article/") && JSON.stringify(object.properties.holds).includes("/Note/"))).toBe(true);

    const page = await openObjectsTab(rig, CRATE);
    await addFilter(page, "weight", "GreaterThan", "4");
    await rig.double.clearRequests();
    await settleAfter(page, "POST", SEARCH, () => page.click(obj.search));
    expect(await page.locator(obj.error).count()).toBe(0);
    expect(((await shownObjects(page)) as StoredObject[]).sort(byId)).toStrictEqual(expected);

    const records = await exported(page);
    expect(records.sort(byId)).toStrictEqual(expected);

    // The blobs are asked by name; the reference to two classes is read from each object's REST record.
    const sent = await rig.double.requests();
    const searches = sent.filter((r) => r.method === "POST" && r.path === SEARCH).map((r) => JSON.parse(r.body!) as Record<string, unknown>);
    expect(searches.map((body) => body.properties)).toStrictEqual(
      Array(2).fill({
        nonRefProperties: ["label", "weight", "image"],
        objectProperties: [{ propName: "meta", primitiveProperties: ["note", "thumb"], objectProperties: [] }],
        refProperties: [{ referenceProperty: "packedBy", targetCollection: "Author", metadata: { uuid: true } }],
      }),
    );
    const reads = sent.filter((r) => r.method === "GET" && r.path.startsWith(`/v1/objects/${CRATE}/`)).map((r) => r.path.split("/").at(-1));
    expect(reads.sort()).toStrictEqual([...expected, ...expected].map((object) => object.id).sort());
    expect(sent.filter((r) => r.path.startsWith("/v1/objects?"))).toEqual([]);
  });

  it("leaves out an object deleted between the page and its read by id, and fails the page on another refusal", async () => {
    await loadCrates(rig);
    const [gone, ...rest] = await heavyCrates(rig);
    const page = await openObjectsTab(rig, CRATE);
    await addFilter(page, "weight", "GreaterThan", "4");
    await rig.double.fault({ method: "GET", path: `/v1/objects/${CRATE}/${gone.id}`, status: 404, reason: "Not Found", times: 1 });
    await settleAfter(page, "POST", SEARCH, () => page.click(obj.search));
    expect(((await shownObjects(page)) as StoredObject[]).sort(byId)).toStrictEqual(rest);

    const message = "rbac: authorization, forbidden action: user 'reader' has insufficient permissions to read_data";
    await rig.double.fault({
      method: "GET",
      path: `/v1/objects/${CRATE}/${rest[2].id}`,
      status: 403,
      reason: "Forbidden",
      contentType: "application/json",
      body: JSON.stringify({ error: [{ message }] }),
      times: 1,
    });
    await settleAfter(page, "POST", SEARCH, () => page.click(obj.search));
    expect(await page.textContent(obj.error)).toBe("Weaviate returned 403 Forbidden");
    expect(await page.textContent(".search-panel > .error-detail")).toBe(message);
  });
});
