// The REST Search API of the double: the same hits as the GraphQL searches, the answer's shape, which
// metadata each search type carries, the refusals in the routes' one error shape, the count route, and
// all of it with GraphQL switched off.

import { describe, expect, it } from "vitest";
import { SEED, call, data, gql, useDouble, type Answer } from "./helpers.js";

const double = useDouble({ graphql: false, restSearch: "on" });

// A text body goes out as it is, still declared as JSON.
const search = (collection: string, type: string, body: unknown) =>
  call(double(), "POST", `/v1/search/${collection}/${type}`, body, typeof body === "string" ? { "Content-Type": "application/json" } : {});
const setGraphql = (enabled: boolean) => call(double(), "POST", "/__double/graphql", { enabled });

interface Result {
  id: string;
  properties: Record<string, unknown>;
  metadata?: Record<string, unknown>;
}

function results(a: Answer): Result[] {
  const body = a.json as { results?: Result[]; tookMs?: unknown };
  if (a.status !== 200 || !Array.isArray(body?.results)) throw new Error(`search failed: ${a.status} ${a.text}`);
  expect(Number.isInteger(body.tookMs)).toBe(true);
  return body.results;
}

const refused = (a: Answer) => [a.status, a.json];
const err = (message: string) => ({ error: [{ message }] });

describe("with GraphQL switched off", () => {
  it("refuses GraphQL as Weaviate does and still searches through REST", async () => {
    const q = await gql(double(), "{ Get { Article { title } } }");
    expect(refused(q)).toEqual([422, err("graphql api is disabled")]);
    expect(q.headers["content-type"]).toBe("application/json");
    expect(results(await search("Article", "bm25", { query: "robot" }))[0].id).toBe(SEED.robotsArticle);
  });

  it("switches GraphQL at run time; a reset brings back the start setting", async () => {
    await setGraphql(true);
    expect(data(await gql(double(), "{ Get { Note { text } } }")).Get.Note).toHaveLength(5);
    await call(double(), "POST", "/__double/reset");
    expect((await gql(double(), "{ Get { Note { text } } }")).status).toBe(422);
  });
});

describe("the same hits as the GraphQL searches", () => {
  const ids = async (get: string) => {
    await setGraphql(true);
    const answer = data(await gql(double(), `{ Get { Article(${get}) { _additional { id } } } }`));
    await setGraphql(false);
    return (answer.Get.Article as Array<{ _additional: { id: string } }>).map((o) => o._additional.id);
  };

  it.each([
    ["bm25", { query: "robot AI", limit: 5 }, 'bm25: {query: "robot AI"}, limit: 5'],
    ["hybrid", { query: "robot AI", alpha: 0.5, limit: 5 }, 'hybrid: {query: "robot AI", alpha: 0.5}, limit: 5'],
    ["near-text", { query: ["space travel"], certainty: 0.5, limit: 25 }, 'nearText: {concepts: ["space travel"], certainty: 0.5}, limit: 25'],
    ["near-object", { id: SEED.rocketsArticle, limit: 3 }, `nearObject: {id: "${SEED.rocketsArticle}"}, limit: 3`],
  ])("%s", async (type, body, get) => {
    const expected = await ids(get);
    expect(expected.length).toBeGreaterThan(0);
    expect(results(await search("Article", type, body)).map((r) => r.id)).toEqual(expected);
  });
});

describe("the answer", () => {
  it("carries id, the chosen properties and the asked metadata that the search type computes", async () => {
    const keyword = results(await search("Article", "bm25", { query: "robot", returnProperties: ["title", "tags"], returnMetadata: ["score", "distance", "certainty"] }));
    expect(Object.keys(keyword[0]).sort()).toEqual(["id", "metadata", "properties"]);
    expect(Object.keys(keyword[0].properties)).toEqual(["tags", "title"]);
    expect(Object.keys(keyword[0].metadata!)).toEqual(["score"]);
    expect(typeof keyword[0].metadata!.score).toBe("number");

    const vector = results(await search("Article", "near-text", { query: ["robot"], limit: 2, returnMetadata: ["distance", "certainty", "score", "creationTime"] }));
    const meta = vector[0].metadata!;
    expect(Object.keys(meta).sort()).toEqual(["certainty", "creationTime", "distance"]);
    expect(meta.certainty as number).toBeCloseTo(1 - (meta.distance as number) / 2, 6);
    expect(Number.isInteger(meta.creationTime)).toBe(true);
  });

  it.each([
    ["nothing asked", {}],
    ["only what a keyword search never computes", { returnMetadata: ["distance"] }],
  ])("leaves metadata out when %s", async (_, extra) => {
    for (const r of results(await search("Article", "bm25", { query: "robot", ...extra }))) expect(r).not.toHaveProperty("metadata");
  });

  it("returns every property but references when none are named, none for an empty list", async () => {
    const all = results(await search("Article", "bm25", { query: "robot" }))[0].properties;
    expect(Object.keys(all).sort()).toEqual(["body", "createdAt", "published", "tags", "title", "wordCount"]);
    expect(results(await search("Article", "bm25", { query: "robot", returnProperties: [] }))[0].properties).toEqual({});
  });

  it("gives ten results without a limit, and the limit asked for", async () => {
    expect(results(await search("Article", "near-text", { query: ["news"] }))).toHaveLength(10);
    expect(results(await search("Article", "near-text", { query: ["news"], limit: 3 }))).toHaveLength(3);
    expect(results(await search("Article", "near-text", { query: ["news"], limit: 100 }))).toHaveLength(12);
  });

  it("fails IsNull on a class without a null-state index in the engine, as Weaviate does", async () => {
    const message = "Nullstate must be indexed to be filterable! Add `indexNullState: true` to the invertedIndexConfig";
    const where = { path: ["title"], operator: "IsNull", valueBoolean: true };
    expect(refused(await search("Article", "bm25", { query: "robot", where }))).toEqual([500, err(message)]);
    expect(refused(await call(double(), "POST", "/v1/aggregate/Article", { where }))).toEqual([500, err(message)]);
  });

  it("filters with a where in JSON form and searches a tenant", async () => {
    const where = { path: ["published"], operator: "Equal", valueBoolean: false };
    const found = results(await search("Article", "near-text", { query: ["news"], limit: 100, where, returnProperties: ["published"] }));
    expect(found.length).toBeGreaterThan(0);
    expect(found.every((r) => r.properties.published === false)).toBe(true);
    const acme = results(await search("Ticket", "bm25", { query: "log in password export", tenant: "acme", returnProperties: ["subject"] }));
    expect(acme.map((r) => r.properties.subject).sort()).toEqual(["Cannot log in after password reset", "Export to CSV is slow"]);
    expect(results(await search("Ticket", "bm25", { query: "log in password export", tenant: "globex" }))).toEqual([]);
  });
});

describe("refusals, all in the routes' error shape", () => {
  const cases: Array<[string, string, string, unknown, number, string | RegExp]> = [
    ["no body", "Article", "bm25", undefined, 422, "body in body is required"],
    ["a body that is not JSON", "Article", "bm25", "{", 400, /^parsing body body from "" failed/],
    ["a field of the wrong type", "Article", "bm25", { query: "x", limit: "5" }, 400, /cannot unmarshal string into Go struct field SearchCommon\.limit of type int64/],
    ["a field of the search type of the wrong type", "Article", "bm25", { query: 5 }, 400, /cannot unmarshal number into Go struct field SearchBM25Request\.query of type string/],
    ["a reserved field, before the collection is looked up", "Nope", "bm25", { query: "x", rerank: {} }, 422, "rerank is not yet supported"],
    ["an unknown collection", "Nope", "bm25", { query: "x" }, 404, "could not find collection Nope in schema"],
    ["an unknown search type", "Article", "near-image", { query: "x" }, 404, "path /v1/search/Article/near-image was not found"],
    ["a missing query", "Article", "hybrid", { alpha: 0.5 }, 422, "query in body is required"],
    ["an empty query", "Article", "bm25", { query: "" }, 400, "query must not be empty"],
    ["an empty concept", "Article", "near-text", { query: [""] }, 400, "query must not be empty"],
    ["a query string where a list is due", "Article", "near-text", { query: "x" }, 400, /cannot unmarshal string into Go struct field SearchNearTextRequest\.query of type \[\]string/],
    ["a semantic search without a vectorizer", "Note", "near-text", { query: ["x"] }, 422, "vectorize params: no text vectorizer configured for class Note"],
    ["certainty and distance together", "Article", "near-text", { query: ["x"], certainty: 0.5, distance: 0.5 }, 400, "certainty and distance cannot be set at the same time"],
    ["a certainty above 1", "Article", "near-text", { query: ["x"], certainty: 1.5 }, 400, "certainty must be between 0 and 1, got 1.5"],
    ["an alpha outside 0..1", "Article", "hybrid", { query: "x", alpha: 2 }, 400, "alpha must be between 0 and 1, got 2"],
    ["a GraphQL fusion name", "Article", "hybrid", { query: "x", fusionType: "rankedFusion" }, 422, "fusionType in body should be one of [ranked relativeScore]"],
    ["an unknown keyword property", "Article", "bm25", { query: "x", queryProperties: ["nope"] }, 400, /^no such prop with name 'nope' found in class 'Article'/],
    ["an unknown returned property", "Article", "bm25", { query: "x", returnProperties: ["nope"] }, 400, /^no such prop with name 'nope' found in class 'Article'/],
    ["a reference among the returned properties", "Article", "bm25", { query: "x", returnProperties: ["author"] }, 400, /'author' is a reference property/],
    ["id among the metadata", "Article", "bm25", { query: "x", returnMetadata: ["id"] }, 422, /^returnMetadata\.0 in body should be one of/],
    ["a negative limit", "Article", "bm25", { query: "x", limit: -1 }, 400, "limit must not be negative, got -1"],
    ["a limit above the maximum", "Article", "bm25", { query: "x", limit: 10001 }, 400, "limit must not exceed QUERY_MAXIMUM_RESULTS (10000), got 10001"],
    ["an offset reaching past the maximum", "Article", "bm25", { query: "x", offset: 9995, limit: 10 }, 400, "offset + limit must not exceed QUERY_MAXIMUM_RESULTS (10000), got 10005"],
    ["a tenant that is not active", "Ticket", "bm25", { query: "x", tenant: "initech" }, 422, "explorer: get class: vector search: object search at index ticket: tenant not active: 'initech'"],
    ["a lower-case consistency level", "Article", "bm25", { query: "x", consistencyLevel: "one" }, 422, "consistencyLevel in body should be one of [ONE QUORUM ALL]"],
    ["a multi-tenant collection without tenant", "Ticket", "bm25", { query: "x" }, 422, "explorer: get class: vector search: object search at index ticket: class Ticket has multi-tenancy enabled, but request was without tenant"],
    ["an unknown tenant", "Ticket", "bm25", { query: "x", tenant: "nobody" }, 404, 'explorer: get class: vector search: object search at index ticket: tenant not found: "nobody"'],
    ["a malformed near-object id", "Article", "near-object", { id: "abc" }, 422, 'id in body must be of type uuid: "abc"'],
    ["a where value in the GraphQL list form", "Article", "bm25", { query: "x", where: { operator: "ContainsAny", path: ["title"], valueText: ["a"] } }, 400, 'parsing body body from "" failed, because json: cannot unmarshal array into Go struct field WhereFilter.where.valueText of type string'],
    ["a where value of the wrong JSON type", "Article", "hybrid", { query: "x", where: { operator: "Equal", path: ["wordCount"], valueInt: "3" } }, 400, 'parsing body body from "" failed, because json: cannot unmarshal string into Go struct field WhereFilter.where.valueInt of type int64'],
    ["an unknown where operator", "Article", "near-text", { query: ["x"], where: { operator: "Foo", path: ["title"], valueText: "x" } }, 422, "where.operator in body should be one of [And Or Equal Like NotEqual GreaterThan GreaterThanEqual LessThan LessThanEqual WithinGeoRange IsNull ContainsAny ContainsAll ContainsNone Not]"],
    ["an unknown operator of a nested where", "Article", "bm25", { query: "x", where: { operator: "And", operands: [{ operator: "Equal", path: ["title"], valueText: "x" }, { operator: "equal" }] } }, 422, /^where\.operands\.1\.operator in body should be one of \[And Or /],
    ["an unknown near-object id", "Article", "near-object", { id: "00000000-0000-4000-8000-000000000000" }, 400, "no object with id 00000000-0000-4000-8000-000000000000 in collection Article"],
  ];

  it.each(cases)("%s", async (_, collection, type, body, status, message) => {
    const a = await search(collection, type, body);
    expect(a.status).toBe(status);
    const shown = a.json as { error: Array<{ message: string }> };
    expect(Object.keys(shown)).toEqual(["error"]);
    if (typeof message === "string") expect(shown.error[0].message).toBe(message);
    else expect(shown.error[0].message).toMatch(message);
  });
});

describe("POST /v1/aggregate/{collection}", () => {
  const count = (collection: string, body: unknown) => call(double(), "POST", `/v1/aggregate/${collection}`, body);

  it("counts a collection, a filtered part of it, and a tenant", async () => {
    const all = await count("article", {});
    expect(all.status).toBe(200);
    expect(all.json).toMatchObject({ count: 12 });
    const filtered = (await count("Article", { returnMetrics: ["count"], where: { path: ["published"], operator: "Equal", valueBoolean: false } })).json as { count: number };
    const unpublished = results(await search("Article", "near-text", { query: ["x"], limit: 100, where: { path: ["published"], operator: "Equal", valueBoolean: false } }));
    expect(filtered.count).toBe(unpublished.length);
    expect(filtered.count).toBeGreaterThan(0);
  });

  it("counts per value, most first, and leaves groups out when nothing matches", async () => {
    const grouped = (await count("Article", { groupBy: "published" })).json as { groups: Array<{ count: number; groupedBy: { path: string[]; value: unknown } }> };
    expect(grouped.groups.map((g) => g.groupedBy.path)).toEqual([["published"], ["published"]]);
    expect(grouped.groups.map((g) => g.count).reduce((a, b) => a + b)).toBe(12);
    expect(grouped.groups[0].count).toBeGreaterThanOrEqual(grouped.groups[1].count);
    expect(((await count("Article", { groupBy: "published", limit: 1 })).json as { groups: unknown[] }).groups).toHaveLength(1);
    const none = await count("Article", { groupBy: "published", where: { path: ["wordCount"], operator: "LessThan", valueInt: -1 } });
    expect(Object.keys(none.json as object)).toEqual(["tookMs"]);
  });

  it.each([
    ["no body", undefined, 422, "body in body is required"],
    ["a statistic", { returnMetrics: ["wordCount:mean"] }, 422, 'unknown returnMetrics entry "wordCount:mean", expected "count"'],
    ["an aggregate over a search", { over: { bm25: {} } }, 422, "over is not yet supported"],
    ["a dotted groupBy", { groupBy: "author.name" }, 422, 'groupBy must be a property name, got "author.name"'],
    ["an unknown groupBy", { groupBy: "nope" }, 400, "no such prop with name 'nope' found in class 'Article' in the schema"],
    ["a limit without groupBy", { limit: 3 }, 400, "limit is the maximum number of groups and requires groupBy"],
  ])("refuses %s", async (_, body, status, message) => {
    expect(refused(await count("Article", body))).toEqual([status, err(message)]);
  });
});
