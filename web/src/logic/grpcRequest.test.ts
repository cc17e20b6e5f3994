import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { grpcCountRequest, grpcFiltersOf, grpcSearchRequest, grpcTenantsRequest, multiTargetReferences, type GrpcRead } from "./grpcRequest";
import { whereOfRows } from "./filters";
import { recorded } from "./fixtures/grpcExchanges";

const ARTICLE: ClassRecord = {
  class: "Article",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "published", dataType: ["boolean"] },
    { name: "wordCount", dataType: ["int"] },
    { name: "createdAt", dataType: ["date"] },
    { name: "tags", dataType: ["text[]"] },
  ],
};

const SHELF: ClassRecord = {
  class: "Shelf",
  properties: [
    { name: "label", dataType: ["text"] },
    { name: "meta", dataType: ["object"], nestedProperties: [{ name: "owner", dataType: ["text"] }] },
    { name: "hasArticle", dataType: ["Article"] },
  ],
};

const rowsWhere = (rows: { property: string; operator: string; value: string }[]) => {
  const { where, problem } = whereOfRows(
    rows.map((row, key) => ({ key, ...row }) as never),
    ARTICLE,
  );
  if (problem !== undefined) throw new Error(problem);
  return where;
};

// Each read, built from a scope, holds every member of the request a real server answered.
const SEARCHES: readonly { name: string; read: GrpcRead }[] = [
  {
    name: "Search filter And",
    read: {
      target: {
        className: "Article",
        where: rowsWhere([
          { property: "published", operator: "Equal", value: "true" },
          { property: "wordCount", operator: "GreaterThan", value: "120" },
        ]),
      },
      limit: 40,
      properties: [],
    },
  },
  {
    name: "Search filter GreaterThan date",
    read: {
      target: { className: "Article", where: { path: ["createdAt"], operator: "GreaterThan", valueDate: "2024-01-20T00:00:00Z" } },
      limit: 40,
      properties: [],
    },
  },
  {
    name: "Search filter ContainsAny",
    read: {
      target: { className: "Article", where: rowsWhere([{ property: "tags", operator: "ContainsAny", value: "t3, t4" }]) },
      limit: 40,
      properties: [],
    },
  },
  {
    name: "Search filter Like",
    read: { target: { className: "Article", where: rowsWhere([{ property: "title", operator: "Like", value: "rob*" }]) }, limit: 40, properties: [] },
  },
  {
    name: "Search filter id Equal",
    read: {
      target: { className: "Article", where: { path: ["_id"], operator: "Equal", valueText: "00000000-0000-4000-8000-000000000003" } },
      limit: 40,
      properties: [],
    },
  },
  {
    name: "Search filter Or",
    read: {
      target: {
        className: "Article",
        where: {
          operator: "Or",
          operands: [
            { path: ["wordCount"], operator: "Equal", valueInt: 101 },
            { path: ["wordCount"], operator: "Equal", valueInt: 102 },
          ],
        },
      },
      limit: 40,
      properties: [],
    },
  },
  {
    name: "Search filter Not",
    read: {
      target: { className: "Article", where: { operator: "Not", operands: [{ path: ["published"], operator: "Equal", valueBoolean: true }] } },
      limit: 40,
      properties: [],
    },
  },
  {
    name: "Search page",
    read: { target: { className: "Article" }, limit: 3, offset: 3, properties: { wholeObjectsOf: { class: "Article" } }, withTimes: true },
  },
  { name: "Search tenant", read: { target: { className: "Ledger", tenant: "t1" }, limit: 3, properties: { wholeObjectsOf: { class: "Ledger" } } } },
  { name: "Search sort desc", read: { target: { className: "Article" }, limit: 3, sort: { property: "wordCount", ascending: false }, properties: [] } },
  { name: "Search bm25 offset", read: { target: { className: "Article" }, limit: 3, offset: 3, search: { kind: "bm25", text: "robots" }, properties: [] } },
  {
    name: "Search nearVector vectors",
    read: { target: { className: "Plain" }, limit: 3, search: { kind: "nearVector", vector: [0.1, 0.2, 0.3] }, properties: [] },
  },
  {
    name: "Search nearVector named, vectors + targets",
    read: {
      target: { className: "Recipe", targetVector: "flavor" },
      limit: 3,
      search: { kind: "nearVector", vector: [0.1, 0.2, 0.3] },
      properties: [],
    },
  },
  {
    name: "Search nearText named target",
    read: { target: { className: "Recipe", targetVector: "text_vec" }, limit: 3, search: { kind: "nearText", text: "robots", certainty: 0.5 }, properties: [] },
  },
  {
    name: "Search nearObject named target",
    read: {
      target: { className: "Recipe", targetVector: "flavor" },
      limit: 3,
      search: { kind: "nearObject", id: "00000000-0000-4000-8000-0000000000c9" },
      properties: [],
    },
  },
];

describe("grpcSearchRequest", () => {
  it.each(SEARCHES)("holds the recorded request of $name", ({ name, read }) => {
    expect(grpcSearchRequest(read)).toMatchObject(recorded(name).request.body as object);
  });

  it("asks a hybrid search with the alpha as given and for its score", () => {
    const built = grpcSearchRequest({ target: { className: "Article" }, limit: 3, search: { kind: "hybrid", text: "robots", alpha: 0.25 }, properties: [] });
    const body = recorded("Search hybrid alpha").request.body as Record<string, unknown>;
    expect(built.hybridSearch).toEqual(body.hybridSearch);
    expect(built.metadata).toEqual({ uuid: true, score: true });
  });

  it("asks semantic and vector searches for the distance, a page for none", () => {
    const read: GrpcRead = { target: { className: "Plain" }, limit: 3, properties: ["name"] };
    expect(grpcSearchRequest({ ...read, search: { kind: "nearText", text: "x", certainty: 0.7 } }).metadata).toEqual({ uuid: true, distance: true });
    expect(grpcSearchRequest({ ...read, search: { kind: "nearObject", id: "i" } }).metadata).toEqual({ uuid: true, distance: true });
    expect(grpcSearchRequest(read)).toMatchObject({ properties: { nonRefProperties: ["name"] }, metadata: { uuid: true } });
    expect(grpcSearchRequest({ ...read, withVectors: true }).metadata).toEqual({ uuid: true, vector: true });
  });

  const articleIds = { referenceProperty: "hasArticle", targetCollection: "Article", metadata: { uuid: true } };
  const withProperties = (...properties: ClassRecord["properties"] & object) => ({ class: "Box", properties });
  it.each([
    ["a class without blobs: every property at once", SHELF, { returnAllNonrefProperties: true, refProperties: [articleIds] }],
    [
      "a class with a blob: each property by name, nested objects member by member",
      withProperties(
        { name: "label", dataType: ["text"] },
        { name: "image", dataType: ["blob"] },
        { name: "meta", dataType: ["object"], nestedProperties: [{ name: "owner", dataType: ["text"] }, { name: "inner", dataType: ["object[]"], nestedProperties: [{ name: "deep", dataType: ["boolean"] }] }] },
        { name: "hasArticle", dataType: ["Article"] },
      ),
      {
        nonRefProperties: ["label", "image"],
        objectProperties: [
          { propName: "meta", primitiveProperties: ["owner"], objectProperties: [{ propName: "inner", primitiveProperties: ["deep"], objectProperties: [] }] },
        ],
        refProperties: [articleIds],
      },
    ],
    [
      "a class whose only blob is nested",
      withProperties({ name: "n", dataType: ["int"] }, { name: "files", dataType: ["object[]"], nestedProperties: [{ name: "data", dataType: ["blob"] }] }),
      { nonRefProperties: ["n"], objectProperties: [{ propName: "files", primitiveProperties: ["data"], objectProperties: [] }] },
    ],
    [
      "a reference to several classes: not asked here, it is read by id",
      withProperties({ name: "title", dataType: ["text"] }, { name: "about", dataType: ["Article", "Note"] }, { name: "hasArticle", dataType: ["Article"] }),
      { returnAllNonrefProperties: true, refProperties: [articleIds] },
    ],
  ] as const)("reads whole objects of %s", (_, cls, properties) => {
    expect(grpcSearchRequest({ target: { className: cls.class }, limit: 5, properties: { wholeObjectsOf: cls as ClassRecord } }).properties).toEqual(properties);
  });

  it("names the references that point to several classes", () => {
    const cls = withProperties({ name: "about", dataType: ["Article", "Note"] }, { name: "hasArticle", dataType: ["Article"] }, { name: "tags", dataType: ["text[]"] });
    expect(multiTargetReferences(cls)).toEqual(["about"]);
    expect(multiTargetReferences(SHELF)).toEqual([]);
  });

  it("sends a cursor only where Weaviate takes one, and no offset 0", () => {
    const page = grpcSearchRequest({ target: { className: "Article" }, limit: 3, offset: 0, after: "00000000-0000-4000-8000-000000000005", properties: [] });
    expect(page).toMatchObject(recorded("Search after cursor").request.body as object);
    expect(page).not.toHaveProperty("offset");
    const where = { path: ["published"], operator: "Equal", valueBoolean: true };
    expect(() => grpcSearchRequest({ target: { className: "Article", where }, limit: 3, after: "x", properties: [] })).toThrow(/cursor/);
    expect(() => grpcSearchRequest({ target: { className: "Article" }, limit: 3, after: "x", sort: { property: "title", ascending: true }, properties: [] })).toThrow(/cursor/);
  });

  it("fails a scope whose filter rows are invalid instead of reading the whole class", () => {
    const target = { className: "Article", filterProblem: "Filter value for wordCount is not a valid int." };
    expect(() => grpcSearchRequest({ target, limit: 3, properties: [] })).toThrow("Filter value for wordCount is not a valid int.");
    expect(() => grpcCountRequest(target)).toThrow("Filter value for wordCount is not a valid int.");
  });
});

describe("grpcFiltersOf", () => {
  it("takes the list of a Contains filter and IsNull's flag", () => {
    expect(grpcFiltersOf({ path: ["score"], operator: "IsNull", valueBoolean: true })).toEqual(
      (recorded("Search filter IsNull").request.body as Record<string, unknown>).filters,
    );
    expect(grpcFiltersOf({ path: ["wordCount"], operator: "ContainsAll", valueIntArray: [1, 2] })).toEqual({
      operator: "OPERATOR_CONTAINS_ALL",
      target: { property: "wordCount" },
      valueIntArray: { values: [1, 2] },
    });
    expect(grpcFiltersOf({ path: ["n"], operator: "GreaterThanEqual", valueNumber: 1.5 }).operator).toBe("OPERATOR_GREATER_THAN_EQUAL");
  });

  it("goes through a reference", () => {
    expect(grpcFiltersOf({ path: ["hasArticle", "Article", "title"], operator: "Like", valueText: "tele*" })).toEqual({
      operator: "OPERATOR_LIKE",
      target: { singleTarget: { on: "hasArticle", target: { property: "title" } } },
      valueText: "tele*",
    });
  });

  it("refuses a value it cannot carry rather than dropping it", () => {
    const geo = { path: ["where"], operator: "WithinGeoRange", valueGeoRange: { distance: { max: 10 } } };
    expect(() => grpcFiltersOf(geo)).toThrow(/valueGeoRange/);
    expect(() => grpcFiltersOf({ operator: "And", operands: [geo] })).toThrow(/valueGeoRange/);
  });
});

describe("grpcCountRequest and grpcTenantsRequest", () => {
  it("count with the same filter as the page, and the tenants of a class", () => {
    const where = rowsWhere([
      { property: "published", operator: "Equal", value: "true" },
      { property: "wordCount", operator: "GreaterThan", value: "120" },
    ]);
    expect(grpcCountRequest({ className: "Article", where })).toEqual(recorded("Aggregate filter And").request.body);
    expect(grpcCountRequest({ className: "Ledger", tenant: "t1" })).toEqual({ collection: "Ledger", tenant: "t1", objectsCount: true });
    expect(grpcTenantsRequest("Ledger")).toEqual(recorded("TenantsGet").request.body);
  });
});
