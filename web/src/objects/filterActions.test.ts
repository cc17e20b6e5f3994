import { describe, expect, it } from "vitest";
import type { SchemaDocument } from "../types";
import type { FilterRow } from "../logic/filters";
import { FILTERED_LISTING_FORBIDDEN, FILTERED_LISTING_NEEDS_GRAPHQL } from "../logic/objectPages";
import { createTestWorkbench, jsonResponse, type Answer, type TestWorkbench, withAreas, type AreaValues } from "../actions/testing";

const SCHEMA: SchemaDocument = {
  classes: [
    {
      class: "Article",
      vectorizer: "text2vec-openai",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "author", dataType: ["Person"] },
        { name: "wordCount", dataType: ["int"] },
        { name: "tags", dataType: ["text[]"] },
      ],
    },
    { class: "Draft", properties: [{ name: "links", dataType: ["Article"] }] },
  ],
};
const ID = "aaaaaaaa-0000-4000-8000-000000000001";
const HIT = { title: "Robots", wordCount: 31, tags: ["ai"], _additional: { id: ID } };
// HIT as a filtered Browse page shows it: the REST listing's record.
const recordOf = (id: string) => ({ class: "Article", id, properties: { title: "Robots", wordCount: 31, tags: ["ai"] } });
const YEAR_ROW: FilterRow = { key: 1, property: "wordCount", operator: "GreaterThan", value: "20" };
const TAGS_ROW: FilterRow = { key: 2, property: "tags", operator: "ContainsAny", value: 'ai, "x"' };
const WHERE = {
  operator: "And",
  operands: [
    { path: ["wordCount"], operator: "GreaterThan", valueInt: 20 },
    { path: ["tags"], operator: "ContainsAny", valueTextArray: ["ai", '"x"'] },
  ],
};
const WHERE_LITERAL =
  '{operator: And, operands: [{path: ["wordCount"], operator: GreaterThan, valueInt: 20}, ' +
  '{path: ["tags"], operator: ContainsAny, valueText: ["ai", "\\"x\\""]}]}';

const hits = (list: unknown[] = [HIT]) => jsonResponse({ data: { Get: { Article: list } } });
const graphqlCount = (count: number) => jsonResponse({ data: { Aggregate: { Article: [{ meta: { count } }] } } });
const graphqlOff = () => jsonResponse({ error: [{ message: "graphql api is disabled" }] }, { status: 422, statusText: "Unprocessable Entity" });
const grpcAbsent = () => new Response("Not Found\n", { status: 404, statusText: "Not Found" });
const GRPC_FILTERS = {
  operator: "OPERATOR_AND",
  filters: [
    { operator: "OPERATOR_GREATER_THAN", target: { property: "wordCount" }, valueInt: 20 },
    { operator: "OPERATOR_CONTAINS_ANY", target: { property: "tags" }, valueTextArray: { values: ["ai", '"x"'] } },
  ],
};
const grpcHit = (id: string) => ({
  properties: {
    nonRefProps: { fields: { title: { textValue: "Robots" }, wordCount: { intValue: "31" }, tags: { listValue: { textValues: { values: ["ai"] } } } } },
    refProps: [],
  },
  metadata: { id, creationTimeUnix: "0", creationTimeUnixPresent: false },
});
const forbidden = () => jsonResponse({ error: [{ message: "due to GraphQL introspection..." }] }, { status: 403, statusText: "Forbidden" });

function bench(answers: Answer[], initial: AreaValues = {}): TestWorkbench {
  return createTestWorkbench(
    withAreas({
      connection: { endpointInput: "http://127.0.0.1:9" },
      schema: { schema: SCHEMA, selectedClassName: "Article" },
      objects: { filterRows: [YEAR_ROW, TAGS_ROW] },
    }, initial),
    answers,
  );
}

// Lets the count that follows a listing settle.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const sent = (w: TestWorkbench) =>
  w.requests.map((r) => [r.method + " " + r.url.replace("http://127.0.0.1:9", ""), r.body && JSON.parse(r.body)]);

describe("filter rows", () => {
  it("are added on the first filterable property, changed, and removed; each change starts the pages again", () => {
    const w = bench([], { objects: { filterRows: [], pageCursors: ["", ID] } });
    w.actions.addFilter();
    expect(w.state.objects.filterRows).toStrictEqual([{ key: 1, property: "title", operator: "Equal", value: "" }]);
    expect(w.state.objects.pageCursors).toStrictEqual([]);
    w.actions.addFilter();
    w.actions.chooseFilterProperty(2, "wordCount");
    w.actions.chooseFilterOperator(2, "LessThan");
    w.actions.setFilterValue(2, "40");
    w.actions.setFilterValue(1, "moon");
    w.set.objects.setPageCursors(["", ID]);
    w.actions.removeFilter(1);
    expect(w.state.objects.filterRows).toStrictEqual([{ key: 2, property: "wordCount", operator: "LessThan", value: "40" }]);
    expect(w.state.objects.pageCursors).toStrictEqual([]);
    w.actions.addFilter();
    expect(w.state.objects.filterRows.map((row) => row.key)).toStrictEqual([2, 3]);
  });

  it("ignore a property the class cannot filter by, and are not added for a class without one", () => {
    const w = bench([], { objects: { filterRows: [YEAR_ROW] } });
    w.actions.chooseFilterProperty(1, "author");
    expect(w.state.objects.filterRows).toStrictEqual([YEAR_ROW]);
    const draft = bench([], { schema: { selectedClassName: "Draft" }, objects: { filterRows: [] } });
    draft.actions.addFilter();
    expect(draft.state.objects.filterRows).toStrictEqual([]);
  });

  it("belong to their class: choosing a class clears them", () => {
    const w = bench([]);
    w.actions.chooseClass("Draft");
    expect(w.state.objects.filterRows).toStrictEqual([]);
  });
});

describe("browsing with filters", () => {
  it("lists through GraphQL Get with where, limit and offset, and counts with the same where", async () => {
    const w = bench([hits(), graphqlCount(42)], { objects: { resultLimit: 25 } });
    await w.actions.loadObjects();
    await settle();
    // Every property (a reference with the sub-selection of its target), as the listing holds them.
    expect(JSON.parse(w.requests[0].body!).query).toBe(
      "{ Get { Article(limit: 25, offset: 0, where: " + WHERE_LITERAL + ") { " +
        "title author { ... on Person { __typename _additional { id } } } wordCount tags " +
        "_additional { id creationTimeUnix lastUpdateTimeUnix } } } }",
    );
    expect(JSON.parse(w.requests[1].body!).query).toBe("{ Aggregate { Article(where: " + WHERE_LITERAL + ") { meta { count } } } }");
    expect(w.state.objects.objects).toStrictEqual([recordOf(ID)]);
    expect(w.state).toMatchObject({ objects: { pageCursors: [""], pageHasNext: false, objectCount: 42, objectsError: "" } });
  });

  it("pages on by offset, and back", async () => {
    const page = (n: number) => Array.from({ length: 2 }, (_, i) => ({ ...HIT, _additional: { id: "id-" + (n * 2 + i) } }));
    const w = bench([hits(page(0)), graphqlCount(5), hits(page(1)), hits(page(2)), hits(page(1))], { objects: { resultLimit: 2 } });
    await w.actions.loadObjects();
    await settle();
    await w.actions.nextPage();
    await w.actions.nextPage();
    expect(w.state.objects.pageCursors).toStrictEqual(["", "2", "4"]);
    await w.actions.previousPage();
    const offsets = w.requests.map((r) => /offset: (\d+)/.exec(JSON.parse(r.body!).query)?.[1]);
    expect(offsets).toStrictEqual(["0", undefined, "2", "4", "2"]);
    expect(w.state.objects.objects).toStrictEqual([recordOf("id-2"), recordOf("id-3")]);
    expect(w.state).toMatchObject({ objects: { pageCursors: ["", "2"], pageHasNext: true } });
  });

  it("where GraphQL is off, lists and counts through the gRPC API with the same filter, and pages by offset", async () => {
    const aggregate = jsonResponse({ took: 0, singleResult: { objectsCount: "7" } });
    const w = bench([graphqlOff(), jsonResponse({ results: [grpcHit("id-1"), grpcHit("id-2")] }), aggregate], { objects: { resultLimit: 2 } });
    await w.actions.loadObjects();
    await settle();
    expect(sent(w)).toStrictEqual([
      ["POST /v1/graphql", expect.anything()],
      [
        "POST /v1/grpc-web/weaviate.v1.Weaviate/Search",
        {
          collection: "Article",
          filters: GRPC_FILTERS,
          limit: 2,
          properties: { returnAllNonrefProperties: true, refProperties: [{ referenceProperty: "author", targetCollection: "Person", metadata: { uuid: true } }] },
          metadata: { uuid: true, creationTimeUnix: true, lastUpdateTimeUnix: true },
          uses127Api: true,
        },
      ],
      ["POST /v1/grpc-web/weaviate.v1.Weaviate/Aggregate", { collection: "Article", filters: GRPC_FILTERS, objectsCount: true }],
    ]);
    expect(w.state.objects).toMatchObject({ objects: [recordOf("id-1"), recordOf("id-2")], objectsError: "", objectCount: 7, pageHasNext: true });
    const next = createTestWorkbench(w.state, [jsonResponse({ results: [grpcHit("id-3")] })]);
    await next.actions.nextPage();
    expect(sent(next)[0][1]).toMatchObject({ limit: 2, offset: 2, filters: GRPC_FILTERS });
    expect(next.state.objects).toMatchObject({ objects: [recordOf("id-3")], pageCursors: ["", "2"] });
  });

  it("where neither GraphQL nor the gRPC API is there, says that filtering needs it and lists nothing; the count takes the REST aggregate", async () => {
    const w = bench([graphqlOff(), grpcAbsent(), jsonResponse({ count: 7, tookMs: 1 })], { objects: { objects: [HIT] }, tenants: { tenant: "" } });
    await w.actions.loadObjects();
    await settle();
    expect(w.state).toMatchObject({ objects: { objects: [], pageCursors: [], objectsError: FILTERED_LISTING_NEEDS_GRAPHQL, objectCount: 7 } });
    expect(sent(w)[2]).toStrictEqual(["POST /v1/aggregate/Article", { where: WHERE }]);
    // Known off for the connection: the next filtered listing asks GraphQL no more.
    w.requests.length = 0;
    const again = createTestWorkbench(w.state, [jsonResponse({ count: 7 })]);
    await again.actions.loadObjects();
    await settle();
    expect(again.state.objects.objectsError).toBe(FILTERED_LISTING_NEEDS_GRAPHQL);
    expect(sent(again).map(([request]) => request)).toStrictEqual(["POST /v1/aggregate/Article"]);
  });

  it("says so when GraphQL refuses the key's role", async () => {
    const w = bench([forbidden(), grpcAbsent(), jsonResponse({ count: 7 })]);
    await w.actions.loadObjects();
    await settle();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: FILTERED_LISTING_FORBIDDEN } });
  });

  it("says plainly that a page lies beyond the server's most", async () => {
    const message = "explorer: list class: search: invalid pagination params: query maximum results exceeded: the total limit ...";
    const w = bench([jsonResponse({ data: { Get: { Article: null } }, errors: [{ message, path: ["Get", "Article"] }] }), graphqlCount(1)]);
    await w.actions.loadObjects();
    expect(w.state.objects.objectsError).toContain("beyond the most objects the server lists for a filter (QUERY_MAXIMUM_RESULTS)");
  });

  it("lists through REST as before without rows", async () => {
    const w = bench([jsonResponse({ objects: [] }), graphqlCount(0)], { objects: { filterRows: [] } });
    await w.actions.loadObjects();
    await settle();
    expect(sent(w).map(([request]) => request)).toStrictEqual(["GET /v1/objects?class=Article&limit=10", "POST /v1/graphql"]);
  });
});

describe("browsing in an order", () => {
  it("pages the REST listing by offset with sort and order, as a cursor cannot sort", async () => {
    const w = bench([jsonResponse({ objects: [recordOf("id-1"), recordOf("id-2")] }), graphqlCount(3), jsonResponse({ objects: [recordOf("id-3")] })], {
      objects: { filterRows: [], sortValue: "wordCount:desc", resultLimit: 2 },
    });
    await w.actions.loadObjects();
    await settle();
    await w.actions.nextPage();
    expect(sent(w).map(([request]) => request)).toStrictEqual([
      "GET /v1/objects?class=Article&limit=2&sort=wordCount&order=desc",
      "POST /v1/graphql",
      "GET /v1/objects?class=Article&limit=2&offset=2&sort=wordCount&order=desc",
    ]);
    expect(w.state.objects).toMatchObject({ objects: [recordOf("id-3")], pageCursors: ["", "2"] });
  });

  it("sorts a filtered page in GraphQL and in the gRPC API, and a search not at all", async () => {
    const w = bench([hits(), graphqlCount(1)], { objects: { sortValue: "title:asc" } });
    await w.actions.loadObjects();
    await settle();
    expect(JSON.parse(w.requests[0].body!).query).toContain(`where: ${WHERE_LITERAL}, sort: [{path: ["title"], order: asc}]) {`);

    const aggregate = jsonResponse({ singleResult: { objectsCount: "0" } });
    const off = bench([graphqlOff(), jsonResponse({ results: [] }), aggregate, jsonResponse({ results: [] })], { objects: { sortValue: "title:desc" } });
    await off.actions.loadObjects();
    await settle();
    expect(sent(off)[1][1]).toMatchObject({ filters: GRPC_FILTERS, sortBy: [{ path: ["title"], ascending: false }] });
    off.set.objects.setSearchMode("keyword");
    off.set.objects.setSearchText("moon");
    await off.actions.runSearch();
    expect(sent(off).at(-1)![1]).toMatchObject({ bm25Search: { query: "moon" } });
    expect(sent(off).at(-1)![1]).not.toHaveProperty("sortBy");
    expect(off.state.objects.objectsError).toBe("");
  });

  it("starts again at the first page in another order, and forgets an order left from another class", async () => {
    const w = bench([], { objects: { pageCursors: ["", "10"], sortValue: "title:asc" } });
    w.actions.chooseSort("wordCount:asc");
    expect(w.state.objects).toMatchObject({ sortValue: "wordCount:asc", pageCursors: [] });
    w.actions.chooseClass("Draft");
    expect(w.state.objects.sortValue).toBe("");
  });
});

describe("searching with filters", () => {
  it.each([
    ["keyword", 'bm25: {query: "moon"}'],
    ["hybrid", 'hybrid: {query: "moon", alpha: 0.5}'],
    ["semantic", 'nearText: {concepts: ["moon"], certainty: 0.7}'],
  ] as const)("sends the filter beside the %s argument in GraphQL", async (searchMode, argument) => {
    const w = bench([hits()], { objects: { searchMode, searchText: "moon" } });
    await w.actions.runSearch();
    expect(JSON.parse(w.requests[0].body!).query).toContain("Article(" + argument + ", limit: 10, where: " + WHERE_LITERAL + ") {");
    expect(w.state.objects.objects).toStrictEqual([HIT]);
  });

  it.each([
    ["keyword", "bm25"],
    ["hybrid", "hybrid"],
    ["semantic", "near-text"],
  ] as const)("sends it as the body member where through REST Search (%s), and as Filters through the gRPC API", async (searchMode, route) => {
    const w = bench([graphqlOff(), grpcAbsent(), jsonResponse({ results: [] })], { objects: { searchMode, searchText: "moon" } });
    await w.actions.runSearch();
    expect(sent(w)[1]).toMatchObject(["POST /v1/grpc-web/weaviate.v1.Weaviate/Search", { filters: GRPC_FILTERS }]);
    expect(sent(w)[2]).toMatchObject(["POST /v1/search/Article/" + route, { where: WHERE }]);
  });
});

describe("an invalid filter value", () => {
  const invalid: FilterRow = { key: 3, property: "wordCount", operator: "Equal", value: "1.5" };

  it.each([
    ["browsing", {}],
    ["a search", { objects: { searchMode: "keyword", searchText: "moon" } }],
  ] as const)("blocks %s with its message, sends nothing and keeps the cards", async (_, mode) => {
    const w = bench([], withAreas({ objects: { filterRows: [YEAR_ROW, invalid], objects: [HIT], objectCount: 3 } }, mode));
    await w.actions.runSearch();
    expect(w.requests).toStrictEqual([]);
    expect(w.state).toMatchObject({
      objects: { objectsError: "Filter value for wordCount is not a valid int.", objects: [HIT], objectCount: 3, objectsLoading: false },
    });
  });
});
