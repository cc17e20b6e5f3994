// The Objects tab's filters in Chromium against the Weaviate double: browsing a filtered class page by
// page with its count, each search mode with a filter through GraphQL and through REST Search, the
// message where a filter alone cannot be listed, and an invalid value blocking the search.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import type { LoggedRequest } from "./support/double";
import { chooseClass } from "./support/workbench";
import { addFilter, button, card, chooseMode, objectsSel as obj, openObjectsTab, settleAfter, shownObjects } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.39", restSearch: "on", grpcWeb: false, classOrder: "stable" });

const NEEDS_GRAPHQL =
  "Filtering without a search needs GraphQL, which this server has switched off. Add a keyword search, or remove the filters.";

const filterSel = {
  add: "button.filter-add",
  rows: ".filter-row",
  value: ".filter-value",
  count: ".search-panel .object-count",
  range: ".pager .page-range",
  next: ".pager .page-next",
  previous: ".pager .page-prev",
};

// The test's own requests to the double are left out of what the page is said to send.
const PROBE = "x-filters-test-probe";

async function probe(path: string, body: unknown): Promise<unknown> {
  const response = await fetch(rig.doubleUrl + path, {
    method: "POST",
    headers: { "content-type": "application/json", [PROBE]: "1" },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(10_000),
  });
  return response.json();
}

// The ids the double itself finds for a Get with these arguments (the filter written by the test).
async function graphqlIds(className: string, args: string): Promise<string[]> {
  const body = (await probe("/v1/graphql", { query: `{ Get { ${className}(${args}) { _additional { id } } } }` })) as {
    data: { Get: Record<string, Array<{ _additional: { id: string } }>> };
  };
  return body.data.Get[className].map((hit) => hit._additional.id);
}

async function pageRequests(): Promise<LoggedRequest[]> {
  return (await rig.double.requests()).filter((r) => r.headers[PROBE] === undefined && r.method !== "OPTIONS");
}

async function graphqlQueries(): Promise<string[]> {
  return (await pageRequests()).filter((r) => r.path === "/v1/graphql").map((r) => (JSON.parse(r.body!) as { query: string }).query);
}

// The double's REST record of one object, as an unfiltered listing shows it on a card.
async function restRecord(className: string, id: string): Promise<Record<string, unknown>> {
  const response = await fetch(`${rig.doubleUrl}/v1/objects/${className}/${id}`, { signal: AbortSignal.timeout(10_000) });
  return (await response.json()) as Record<string, unknown>;
}

// The ids of the shown cards: a GraphQL hit (of a search) keeps its id under _additional, a REST record
// (of a listing, filtered or not) has its own.
async function shownIds(page: Page): Promise<string[]> {
  return ((await shownObjects(page)) as Array<{ id?: string; _additional?: { id: string } }>).map((o) => o.id ?? o._additional!.id);
}

const searchThrough = (page: Page, path: string) => settleAfter(page, "POST", path, () => page.click(obj.search));

describe("browsing with filters", () => {
  it("lists the filtered objects through GraphQL page by page, with their count", async () => {
    const page = await openObjectsTab(rig, "Article");
    await page.selectOption(obj.limit, "5");
    await addFilter(page, "published", "Equal", "true");
    await addFilter(page, "createdAt", "GreaterThanEqual", "2024-03-01T00:00");
    await searchThrough(page, "/v1/graphql");

    // The date-time field holds UTC, and says so.
    expect(await page.locator(".filter-row .filter-zone").textContent()).toBe("UTC");
    const since = "2024-03-01T00:00:00.000Z";
    const where = `where: {operator: And, operands: [{path: ["published"], operator: Equal, valueBoolean: true}, {path: ["createdAt"], operator: GreaterThanEqual, valueDate: "${since}"}]}`;
    const all = await graphqlIds("Article", where);
    expect(all).toHaveLength(7);
    expect(await shownIds(page)).toStrictEqual(all.slice(0, 5));
    expect(await page.textContent(filterSel.range)).toBe("Objects 1–5");
    await expect.poll(() => page.textContent(filterSel.count)).toBe("7 objects");

    await settleAfter(page, "POST", "/v1/graphql", () => page.click(filterSel.next));
    expect(await shownIds(page)).toStrictEqual(all.slice(5));
    expect(await page.textContent(filterSel.range)).toBe("Objects 6–7");
    expect(await page.locator(filterSel.next).isDisabled()).toBe(true);
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(filterSel.previous));
    expect(await shownIds(page)).toStrictEqual(all.slice(0, 5));

    const gets = (await graphqlQueries()).filter((query) => !query.startsWith("{ Aggregate"));
    expect(gets.map((query) => /Article\((limit: 5, offset: \d+), where/.exec(query)?.[1])).toStrictEqual([
      "limit: 5, offset: 0",
      "limit: 5, offset: 5",
      "limit: 5, offset: 0",
    ]);
    // No REST listing with a filter: the one listing is the tab's own, before the rows.
    expect((await pageRequests()).filter((r) => r.path.startsWith("/v1/objects"))).toHaveLength(1);
  });

  // Product has more properties than a search selects; Author has references and nested objects.
  it.each([
    ["Product", "inStock", "Equal", "true"],
    ["Author", "name", "Like", "*a*"],
  ])("shows each %s as the REST record of the object, with every property, and edits all of them", async (className, ...filter) => {
    const page = await openObjectsTab(rig, className);
    await addFilter(page, ...(filter as [string, string, string]));
    await searchThrough(page, "/v1/graphql");
    const shown = (await shownObjects(page)) as Array<{ id: string; properties: Record<string, unknown> }>;
    expect(shown.length).toBeGreaterThan(1);
    // The record of the listing but for its deprecated, always-null vectorWeights, which GraphQL has not.
    const stored = await Promise.all(
      shown.map(async (object) => {
        const { vectorWeights, ...record } = await restRecord(className, object.id);
        expect(vectorWeights).toBeNull();
        return record;
      }),
    );
    expect(shown).toStrictEqual(stored);
    await button(card(page, 0), "Edit").click();
    const editor = card(page, 0).locator("textarea.object-edit-textarea");
    expect(JSON.parse(await editor.inputValue())).toStrictEqual(stored[0].properties);
  });

  it("sends a text value with quotes and a backslash intact", async () => {
    const page = await openObjectsTab(rig, "Article");
    await addFilter(page, "title", "Like", 'robots "unheard" \\*');
    await searchThrough(page, "/v1/graphql");
    expect(await page.locator(obj.error).count()).toBe(0);
    expect(await page.textContent(obj.note)).toBe("No objects match the filters.");
    const [get] = (await graphqlQueries()).filter((query) => query.includes("Get"));
    expect(get).toContain('valueText: "robots \\"unheard\\" \\\\*"');
  });

  it("where GraphQL is off, says that a filter alone cannot be listed, lists nothing and still counts", async () => {
    await rig.double.setGraphql(false);
    const page = await openObjectsTab(rig, "Article");
    await addFilter(page, "tags", "ContainsAny", "space, food");
    await searchThrough(page, "/v1/graphql");
    expect(await page.textContent(obj.error)).toBe(NEEDS_GRAPHQL);
    expect(await page.locator(obj.cards).count()).toBe(0);
    await expect.poll(() => page.textContent(filterSel.count)).toBe("5 objects");
    const counts = (await pageRequests()).filter((r) => r.path === "/v1/aggregate/Article").map((r) => JSON.parse(r.body!));
    expect(counts.at(-1)).toStrictEqual({ where: { path: ["tags"], operator: "ContainsAny", valueTextArray: ["space", "food"] } });
  });
});

describe("IsNull", () => {
  it("is offered where the class indexes null state, and finds the objects without a value", async () => {
    await probe("/v1/schema", {
      class: "Event",
      vectorizer: "none",
      invertedIndexConfig: { indexNullState: true },
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "venue", dataType: ["text"] },
      ],
    });
    const events = [{ title: "Launch", venue: "Hall A" }, { title: "Party" }, { title: "Talk", venue: "Room 2" }];
    await probe("/v1/batch/objects", { objects: events.map((properties) => ({ class: "Event", properties })) });
    const page = await openObjectsTab(rig, "Article");
    await page.click(filterSel.add);
    expect(await page.locator(`${filterSel.rows} select.filter-operator option`).allTextContents()).not.toContain("IsNull");

    await chooseClass(page, "Event");
    await addFilter(page, "venue", "IsNull", "true");
    await searchThrough(page, "/v1/graphql");
    const titles = async () => ((await shownObjects(page)) as Array<{ properties: { title: string } }>).map((o) => o.properties.title);
    expect(await titles()).toStrictEqual(["Party"]);
    await page.locator(filterSel.value).selectOption({ label: "is not null" });
    await searchThrough(page, "/v1/graphql");
    expect((await titles()).sort()).toStrictEqual(["Launch", "Talk"]);
    await expect.poll(() => page.textContent(filterSel.count)).toBe("2 objects");
  });
});

describe("searching with filters", () => {
  const modes = [
    ["Keyword", "sourdough pasta marathon", "bm25", 'bm25: {query: "sourdough pasta marathon"}'],
    ["Hybrid", "robots and AI", "hybrid", 'hybrid: {query: "robots and AI", alpha: 0.5}'],
    ["Semantic", "AI robots for customer service", "near-text", 'nearText: {concepts: ["AI robots for customer service"], certainty: 0.7}'],
  ] as const;
  const where = '{path: ["tags"], operator: ContainsAny, valueText: ["business", "food"]}';
  const restWhere = { path: ["tags"], operator: "ContainsAny", valueTextArray: ["business", "food"] };

  async function filteredSearch(page: Page, mode: string, text: string, lastPath: string): Promise<void> {
    await addFilter(page, "tags", "ContainsAny", "business, food");
    await chooseMode(page, mode);
    await page.fill(obj.query, text);
    await searchThrough(page, lastPath);
  }

  it.each(modes)("%s search sends the filter as the GraphQL where beside its argument", async (mode, text, _, argument) => {
    const page = await openObjectsTab(rig, "Article");
    await filteredSearch(page, mode, text, "/v1/graphql");
    const [query] = (await graphqlQueries()).filter((q) => q.includes("Get"));
    expect(query).toContain(`Article(${argument}, limit: 10, where: ${where}) {`);
    const expected = await graphqlIds("Article", `${argument}, limit: 10, where: ${where}`);
    const unfiltered = await graphqlIds("Article", `${argument}, limit: 10`);
    expect(expected.length).toBeGreaterThan(0);
    expect(expected.length).toBeLessThan(unfiltered.length);
    expect(await shownIds(page)).toStrictEqual(expected);
  });

  it.each(modes)("%s search through REST Search sends the filter as the body member where", async (mode, text, route) => {
    await rig.double.setGraphql(false);
    const page = await openObjectsTab(rig, "Article");
    await filteredSearch(page, mode, text, `/v1/search/Article/${route}`);
    const [request] = (await pageRequests()).filter((r) => r.path.startsWith("/v1/search/"));
    const body = JSON.parse(request.body!) as Record<string, unknown>;
    expect(body.where).toStrictEqual(restWhere);
    const { results } = (await probe(request.path, body)) as { results: Array<{ id: string }> };
    const { results: unfiltered } = (await probe(request.path, { ...body, where: undefined })) as { results: unknown[] };
    expect(results.length).toBeGreaterThan(0);
    expect(results.length).toBeLessThan(unfiltered.length);
    expect(await shownIds(page)).toStrictEqual(results.map((result) => result.id));
  });
});

describe("an invalid filter value", () => {
  it("marks its field and blocks Search with a message, sending nothing", async () => {
    const page = await openObjectsTab(rig, "Article");
    const listed = await shownIds(page);
    await addFilter(page, "wordCount", "Equal", "1.5");
    const field = page.locator(`${filterSel.rows} ${filterSel.value}`);
    expect(await field.getAttribute("class")).toContain("invalid");
    expect(await field.evaluate((el) => getComputedStyle(el).borderTopColor)).toBe("rgb(220, 38, 38)");
    await rig.double.clearRequests();
    for (const mode of ["Browse", "Keyword"]) {
      await chooseMode(page, mode);
      if (mode === "Keyword") await page.fill(obj.query, "robots");
      await page.click(obj.search);
      expect(await page.textContent(obj.error)).toBe("Filter value for wordCount is not a valid int.");
    }
    expect(await pageRequests()).toStrictEqual([]);
    expect(await shownIds(page)).toStrictEqual(listed);

    await field.fill("31");
    expect(await field.getAttribute("class")).not.toContain("invalid");
    // Enter in a value field searches, as in the query field.
    await settleAfter(page, "POST", "/v1/graphql", () => field.press("Enter"));
    expect(await page.locator(obj.error).count()).toBe(0);
    const [query] = (await graphqlQueries()).filter((q) => q.includes("Get"));
    expect(query).toContain('Article(bm25: {query: "robots"}, limit: 10, where: {path: ["wordCount"], operator: Equal, valueInt: 31}) {');
  });

  it("goes with its class: another class starts without filters", async () => {
    const page = await openObjectsTab(rig, "Article");
    await addFilter(page, "wordCount", "Equal", "1.5");
    await chooseClass(page, "Note");
    expect(await page.locator(filterSel.rows).count()).toBe(0);
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    expect(await page.locator(obj.error).count()).toBe(0);
  });
});
