// The Objects tab on a server with GraphQL and REST Search both switched off (a new cloud cluster, a
// newer self-hosted release), in Chromium against the double: everything it reads goes through the
// gRPC API's JSON form on the REST port. Filtered Browse with its pager and count, every search mode
// with a filter, the call's own failures with the server's reason, a filtered export read back whole.
import { describe, expect, it } from "vitest";
import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { useWorkbenchRig, type WorkbenchRig } from "./support/rig";
import type { LoggedRequest } from "./support/double";
import { addFilter, button, card, chooseMode, objectsSel as obj, openObjectsTab, settleAfter, shownObjects } from "./support/objectsTab";

const SEARCH = "/v1/grpc-web/weaviate.v1.Weaviate/Search";
const AGGREGATE = "/v1/grpc-web/weaviate.v1.Weaviate/Aggregate";

const pager = {
  count: ".search-panel .object-count",
  range: ".pager .page-range",
  next: ".pager .page-next",
  previous: ".pager .page-prev",
};

interface StoredObject {
  id: string;
  properties: Record<string, unknown>;
  [member: string]: unknown;
}

const byId = (a: { id: string }, b: { id: string }) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

// The listing's record but for its deprecated, always-null vectorWeights, which no search road has.
function withoutVectorWeights({ vectorWeights, ...record }: StoredObject): StoredObject {
  expect(vectorWeights).toBeNull();
  return record;
}

// The double's own REST listing of a class, every object.
async function storeObjects(rig: WorkbenchRig, className: string, extra = ""): Promise<StoredObject[]> {
  const all: StoredObject[] = [];
  for (let after = "", rounds = 0; rounds < 100; rounds++) {
    const url = `${rig.doubleUrl}/v1/objects?class=${className}&limit=5000&after=${after}${extra}`;
    const body = (await (await fetch(url, { signal: AbortSignal.timeout(20_000) })).json()) as { objects: StoredObject[] };
    all.push(...body.objects.map(withoutVectorWeights));
    if (body.objects.length < 5000) return all;
    after = body.objects.at(-1)!.id;
  }
  throw new Error("the listing did not end");
}

async function sentTo(rig: WorkbenchRig, path: string): Promise<Record<string, unknown>[]> {
  const requests: LoggedRequest[] = await rig.double.requests();
  return requests.filter((r) => r.method === "POST" && r.path === path).map((r) => JSON.parse(r.body!) as Record<string, unknown>);
}

const searchThrough = (page: Page, path = SEARCH) => settleAfter(page, "POST", path, () => page.click(obj.search));

describe("with GraphQL and REST Search switched off", () => {
  const rig = useWorkbenchRig({ profile: "1.39", graphql: false, restSearch: "off", classOrder: "stable" });

  it("lists a filter's objects page by page with their count, as the listing's records", async () => {
    const page = await openObjectsTab(rig, "Article");
    await page.selectOption(obj.limit, "5");
    await addFilter(page, "published", "Equal", "true");
    await addFilter(page, "wordCount", "GreaterThan", "18");
    await searchThrough(page);

    const expected = (await storeObjects(rig, "Article")).filter(
      (object) => object.properties.published === true && (object.properties.wordCount as number) > 18,
    );
    expect(expected).toHaveLength(7);
    await expect.poll(() => page.textContent(pager.count)).toBe("7 objects");
    const first = (await shownObjects(page)) as StoredObject[];
    expect(await page.textContent(pager.range)).toBe("Objects 1–5");
    await settleAfter(page, "POST", SEARCH, () => page.click(pager.next));
    const second = (await shownObjects(page)) as StoredObject[];
    expect(await page.textContent(pager.range)).toBe("Objects 6–7");
    expect(await page.locator(pager.next).isDisabled()).toBe(true);
    // Each card is the object as the REST listing gives it, references and times included.
    expect([...first, ...second].sort(byId)).toStrictEqual(expected.sort(byId));

    const filters = {
      operator: "OPERATOR_AND",
      filters: [
        { operator: "OPERATOR_EQUAL", target: { property: "published" }, valueBoolean: true },
        { operator: "OPERATOR_GREATER_THAN", target: { property: "wordCount" }, valueInt: 18 },
      ],
    };
    const searches = await sentTo(rig, SEARCH);
    expect(searches.map((body) => [body.limit, body.offset ?? 0, body.filters])).toStrictEqual([
      [5, 0, filters],
      [5, 5, filters],
    ]);
    expect((await sentTo(rig, AGGREGATE)).at(-1)).toStrictEqual({ collection: "Article", filters, objectsCount: true });
    // GraphQL refused once; nothing asked it, nor REST Search, after.
    const graphql = (await rig.double.requests()).filter((r) => r.path === "/v1/graphql" && r.method === "POST");
    expect(graphql.length).toBeLessThanOrEqual(2);
    expect((await rig.double.requests()).filter((r) => r.path.startsWith("/v1/search/"))).toEqual([]);
  });

  it.each([
    ["Keyword", "robots", "bm25Search", "score"],
    ["Hybrid", "robots", "hybridSearch", "score"],
    ["Semantic", "space rockets", "nearText", "distance"],
  ])("runs a %s search with a filter, and its cards can be edited", async (mode, text, member, measure) => {
    const page = await openObjectsTab(rig, "Article");
    await addFilter(page, "published", "Equal", "true");
    await chooseMode(page, mode);
    await page.fill(obj.query, text);
    await searchThrough(page);

    const body = (await sentTo(rig, SEARCH)).at(-1)!;
    expect(body).toMatchObject({
      collection: "Article",
      limit: 10,
      filters: { operator: "OPERATOR_EQUAL", target: { property: "published" }, valueBoolean: true },
      metadata: { uuid: true, [measure]: true },
    });
    expect(body[member]).toBeDefined();
    const shown = (await shownObjects(page)) as Array<{ id: string; properties: Record<string, unknown>; metadata: Record<string, number> }>;
    expect(shown.length).toBeGreaterThan(0);
    expect(shown.every((object) => object.properties.published === true && typeof object.metadata[measure] === "number")).toBe(true);
    expect(await page.locator(obj.error).count()).toBe(0);
    expect(await button(card(page, 0), "Edit").isEnabled()).toBe(true);
  });

  it("shows a failed call's status line with the server's reason, and the next call goes through", async () => {
    const page = await openObjectsTab(rig, "Article");
    await addFilter(page, "published", "Equal", "true");
    const reason = "explorer: list class: search: object search at index article: invalid search term, only stopwords provided";
    await rig.double.fault({
      method: "POST",
      path: SEARCH,
      status: 500,
      reason: "Internal Server Error",
      contentType: "application/json",
      body: JSON.stringify({ code: "unknown", message: reason }),
    });
    await searchThrough(page);
    expect(await page.textContent(obj.error)).toBe("Weaviate returned 500 Internal Server Error");
    expect(await page.textContent(".search-panel > .error-detail")).toBe(reason);
    expect(await shownObjects(page)).toEqual([]);
    await searchThrough(page);
    expect(await page.locator(obj.error).count()).toBe(0);
    expect((await shownObjects(page)).length).toBeGreaterThan(0);
  });
});

describe("vectors, order and tenants with GraphQL and REST Search switched off", () => {
  const rig = useWorkbenchRig({ profile: "1.39", graphql: false, restSearch: "off", classOrder: "stable" });
  const scores = (page: Page) => page.locator(`${obj.cards} .hit-score`).allTextContents();

  it("searches from a typed vector after checking its length, and from a card with Find similar, the object itself first", async () => {
    const [first] = await storeObjects(rig, "Article", "&include=vector");
    const vector = first.vector as number[];
    const page = await openObjectsTab(rig, "Article");
    await chooseMode(page, "Vector");
    await page.fill(obj.query, "[0.5, 0.25, 1]");
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    expect(await page.textContent(obj.error)).toBe(`The vector has 3 numbers; Article's vector has ${vector.length}.`);
    expect(await sentTo(rig, SEARCH)).toEqual([]);

    await page.fill(obj.query, JSON.stringify(vector));
    await searchThrough(page);
    expect(((await shownObjects(page)) as StoredObject[])[0].id).toBe(first.id);
    expect((await scores(page))[0]).toBe("distance 0");
    expect((await sentTo(rig, SEARCH)).at(-1)).toMatchObject({ nearVector: { vectors: [{ type: "VECTOR_TYPE_SINGLE_FP32" }] } });

    const second = ((await shownObjects(page)) as StoredObject[])[1];
    await settleAfter(page, "POST", SEARCH, () => card(page, 1).locator("button.find-similar").click());
    expect((await sentTo(rig, SEARCH)).at(-1)).toMatchObject({ collection: "Article", nearObject: { id: second.id } });
    expect(((await shownObjects(page)) as StoredObject[])[0].id).toBe(second.id);
    expect((await scores(page))[0]).toBe("distance 0");
  });

  it("runs a hybrid search with the alpha chosen, each card with its score", async () => {
    const page = await openObjectsTab(rig, "Article");
    await chooseMode(page, "Hybrid");
    expect(await page.locator(obj.certainty).count()).toBe(0);
    await page.selectOption("select.alpha-select", "0.25");
    await page.fill(obj.query, "robots");
    await searchThrough(page);
    expect((await sentTo(rig, SEARCH)).at(-1)).toMatchObject({ hybridSearch: { query: "robots", alphaParam: 0.25, useAlphaParam: true } });
    const shown = await scores(page);
    expect(shown.length).toBeGreaterThan(0);
    expect(shown.every((text) => /^score \d+(\.\d{1,3})?$/.test(text))).toBe(true);
  });

  it("browses in the order chosen, through the listing and, with a filter, through the gRPC API; the export follows it", async () => {
    const page = await openObjectsTab(rig, "Article");
    await page.selectOption(obj.limit, "5");
    await settleAfter(page, "GET", "/v1/objects", () => page.selectOption("select.sort-select", "wordCount:desc").then(() => page.click(obj.search)));
    const byWords = (await storeObjects(rig, "Article")).sort(
      (a, b) => (b.properties.wordCount as number) - (a.properties.wordCount as number),
    );
    const counts = (objects: StoredObject[]) => objects.map((object) => object.properties.wordCount);
    expect(counts((await shownObjects(page)) as StoredObject[])).toStrictEqual(counts(byWords.slice(0, 5)));
    await settleAfter(page, "GET", "/v1/objects", () => page.click(pager.next));
    expect(counts((await shownObjects(page)) as StoredObject[])).toStrictEqual(counts(byWords.slice(5, 10)));
    const listings = (await rig.double.requests()).filter((r) => r.path.startsWith("/v1/objects?class=Article&limit=5&")).map((r) => r.path);
    expect(listings.slice(-2)).toStrictEqual([
      "/v1/objects?class=Article&limit=5&sort=wordCount&order=desc",
      "/v1/objects?class=Article&limit=5&offset=5&sort=wordCount&order=desc",
    ]);

    await addFilter(page, "published", "Equal", "true");
    await searchThrough(page);
    expect((await sentTo(rig, SEARCH)).at(-1)).toMatchObject({ sortBy: [{ path: ["wordCount"], ascending: false }], limit: 5 });
    const published = byWords.filter((object) => object.properties.published === true);
    expect(counts((await shownObjects(page)) as StoredObject[])).toStrictEqual(counts(published.slice(0, 5)));

    await page.click("button.export-btn");
    const dialog = page.locator(".export-dialog");
    await dialog.locator(".export-option", { hasText: /^JSON Lines$/ }).click();
    await dialog.locator(".export-option", { hasText: /^All objects of Article$/ }).click();
    const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator("button.export-run").click()]);
    const lines = (await readFile((await download.path())!, "utf8")).trim().split("\n");
    expect(counts(lines.map((line) => JSON.parse(line) as StoredObject))).toStrictEqual(counts(published));
  });

  it("lists a multi-tenant class's tenants through TenantsGet where the listing is refused, and browses a tenant with a filter", async () => {
    await rig.double.fault({ method: "GET", path: "/v1/schema/Ticket/tenants", status: 403, reason: "Forbidden", contentType: "application/json", body: '{"error":[{"message":"forbidden"}]}' });
    const page = await openObjectsTab(rig, "Ticket");
    expect(await page.locator("select.tenant-select option").allTextContents()).toStrictEqual(["acme", "globex", "initech (INACTIVE)", "umbrella"]);
    expect(await sentTo(rig, "/v1/grpc-web/weaviate.v1.Weaviate/TenantsGet")).toStrictEqual([{ collection: "Ticket" }]);
    await addFilter(page, "status", "Equal", "open");
    await searchThrough(page);
    expect((await sentTo(rig, SEARCH)).at(-1)).toMatchObject({ collection: "Ticket", tenant: "acme" });
    const shown = (await shownObjects(page)) as StoredObject[];
    expect(shown.map((object) => [object.tenant, object.properties.status])).toStrictEqual([
      ["acme", "open"],
      ["acme", "open"],
    ]);
    await expect.poll(() => page.textContent(pager.count)).toBe("2 objects");
  });
});

describe("a filtered export with GraphQL and REST Search switched off", () => {
  const OBJECTS = 10_000;
  const CLASS = "Generated1";
  const rig = useWorkbenchRig({ generate: { classes: 1, objects: OBJECTS }, graphql: false, restSearch: "off" });

  it("reads 5,000 objects a page of 100 at a time, each as the listing gives it with its vectors", async () => {
    const page = await openObjectsTab(rig, CLASS);
    await addFilter(page, "boolean4", "Equal", "true");
    await searchThrough(page);
    await rig.double.clearRequests();

    await page.click("button.export-btn");
    const dialog = page.locator(".export-dialog");
    await dialog.locator(".export-option", { hasText: /^JSON Lines$/ }).click();
    await dialog.locator(".export-option", { hasText: new RegExp(`^All objects of ${CLASS}$`) }).click();
    await dialog.locator(".export-vectors input").setChecked(true);
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60_000 }), dialog.locator("button.export-run").click()]);
    const text = await readFile((await download.path())!, "utf8");
    const records = text.slice(0, -1).split("\n").map((line) => JSON.parse(line) as StoredObject);
    // Every page through the gRPC API: none through the listing, which would take the whole class.
    const sent = await rig.double.requests();
    expect(sent.filter((r) => r.path.startsWith("/v1/objects") || r.path === "/v1/graphql")).toEqual([]);

    const expected = (await storeObjects(rig, CLASS, "&include=vector")).filter((object) => object.properties.boolean4 === true);
    expect(expected).toHaveLength(5000);
    expect(records.sort(byId)).toStrictEqual(expected.sort(byId));
    const pages = sent.filter((r) => r.method === "POST" && r.path === SEARCH).map((r) => JSON.parse(r.body!) as Record<string, unknown>);
    expect(pages.map((body) => body.offset ?? 0)).toStrictEqual(Array.from({ length: 51 }, (_, i) => i * 100));
    expect(pages.every((body) => body.limit === 100 && (body.metadata as Record<string, unknown>).vector === true)).toBe(true);
  });
});
