// The gRPC API's JSON road on the REST port: its protocol answers, the answer encoding (every field, 64-bit
// numbers as strings, packed arrays, vectors as bytes), Search, Aggregate and TenantsGet, and how calls fail.

import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { float32Bytes, packedFloat64, packedInt64, uuidBytes } from "../src/grpc/encode.js";
import { SearchRequestLayout } from "../src/grpc/messages.js";
import { decodeMessage } from "../src/grpc/protojson.js";
import { startWeaviateDouble } from "../src/index.js";
import { Answer, call, useDouble } from "./helpers.js";

const SEED_FILE = fileURLToPath(new URL("./fixtures/grpc-seed.json", import.meta.url));
const ROAD = "/v1/grpc-web/weaviate.v1.Weaviate/";
const HEADERS = { "Content-Type": "application/json", "Connect-Protocol-Version": "1" };
const id = (n: number) => `00000000-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;

type Result = { properties: { nonRefProps: { fields: Record<string, unknown> } | null; refProps: any[]; refPropsRequested: boolean }; metadata: Record<string, any> };

const double = useDouble({ seed: SEED_FILE });
const rpc = (method: string, body: unknown, headers: Record<string, string> = {}) => call(double(), "POST", ROAD + method, body, { ...HEADERS, ...headers });
const results = (a: Answer): Result[] => {
  if (a.status !== 200) throw new Error(`call failed: ${a.status} ${a.text}`);
  return (a.json as { results: Result[] }).results;
};
const ids = (a: Answer) => results(a).map((r) => r.metadata.id);

describe("the road's protocol answers", () => {
  it.each([
    ["GET", "Search", HEADERS, undefined, 405, "Method Not Allowed\n"],
    ["POST", "Search", { "Content-Type": "application/json" }, "{}", 404, "Not Found\n"],
    ["POST", "Search", { "Content-Type": "text/plain", "Connect-Protocol-Version": "1" }, '{"collection":"Article"}', 404, "Not Found\n"],
    ["POST", "Nope", HEADERS, "{}", 404, "Not Found\n"],
  ])("%s %s with %j answers %i in plain text", async (method, name, headers, body, status, text) => {
    const a = await call(double(), method, ROAD + name, body, headers);
    expect([a.status, a.text, a.headers["content-type"]]).toEqual([status, text, "text/plain; charset=utf-8"]);
  });

  it("lets a page on another origin send the protocol header and read the call's status", async () => {
    const a = await call(double(), "OPTIONS", ROAD + "Search", undefined, {
      Origin: "http://example.test",
      "Access-Control-Request-Method": "POST",
      "Access-Control-Request-Headers": "content-type,connect-protocol-version,authorization",
    });
    expect(a.status).toBe(200);
    expect(String(a.headers["access-control-allow-headers"]).toLowerCase()).toContain("connect-protocol-version");
    expect(a.headers["access-control-allow-origin"]).toBe("*");
    const answer = await rpc("TenantsGet", { collection: "Ledger" });
    expect(answer.headers["access-control-expose-headers"]).toContain("Grpc-Status");
  });

  it.each([
    ["switched off", { grpcWeb: false }],
    ["on a 1.28 server", { profile: "1.28" as const, grpcWeb: true }],
  ])("is the REST router's JSON 404 when %s", async (_, options) => {
    const other = await startWeaviateDouble({ port: 0, seed: SEED_FILE, ...options });
    try {
      const a = await call(other, "POST", ROAD + "Search", { collection: "Article" }, HEADERS);
      expect([a.status, a.json]).toEqual([404, { code: 404, message: `path ${ROAD}Search was not found` }]);
    } finally {
      await other.close();
    }
  });
});

describe("answer encoding", () => {
  it.each([
    ["int64 packed", packedInt64([1, 2, 3]), "AQAAAAAAAAACAAAAAAAAAAMAAAAAAAAA"],
    ["float64 packed", packedFloat64([0.5, 1.25]), "AAAAAAAA4D8AAAAAAAD0Pw=="],
    ["negative int64", packedInt64([-1]), "//////////8="],
    ["float32 vector", float32Bytes([0.5, -0.25, 1]), "AAAAPwAAgL4AAIA/"],
    ["uuid", uuidBytes(id(0x258)), "AAAAAAAAQACAAAAAAAACWA=="],
  ])("%s", (_, got, want) => expect(got).toBe(want));

  it("writes every typed value, nested objects and the legacy vector twice", async () => {
    const [shelf] = results(await rpc("Search", { collection: "Shelf", limit: 1, metadata: { uuid: true, vector: true }, properties: { returnAllNonrefProperties: true } }));
    expect(shelf.properties.nonRefProps!.fields).toEqual({
      label: { textValue: "first shelf" },
      counts: { listValue: { intValues: { values: "AQAAAAAAAAACAAAAAAAAAAMAAAAAAAAA" } } },
      weights: { listValue: { numberValues: { values: "AAAAAAAA4D8AAAAAAAD0Pw==" } } },
      flags: { listValue: { boolValues: { values: [true, false] } } },
      days: { listValue: { dateValues: { values: ["2024-05-01T00:00:00Z"] } } },
      ref: { uuidValue: id(1) },
      where: { geoValue: { latitude: 52.37, longitude: 4.89 } },
      meta: { objectValue: { fields: { inner: { objectValue: { fields: { deep: { boolValue: true } } } }, level: { intValue: "2" }, owner: { textValue: "ann" } } } },
      items: { listValue: { objectValues: { values: [{ fields: { sku: { textValue: "a1" } } }, { fields: { sku: { textValue: "b2" } } }] } } },
    });
    expect(shelf.metadata).toMatchObject({ id: id(0x258), idAsBytes: "AAAAAAAAQACAAAAAAAACWA==", vector: [0.5, -0.25, 1], vectorBytes: "AAAAPwAAgL4AAIA/", vectors: [] });
  });

  it("writes every metadata member with its flag, 64-bit numbers as strings, and a missing value as null", async () => {
    const a = await rpc("Search", { collection: "Article", limit: 1, offset: 2, metadata: { uuid: true, creationTimeUnix: true } });
    const [hit] = results(a);
    expect(hit.metadata).toEqual({
      id: id(3), vector: [], creationTimeUnix: "1718000003000", creationTimeUnixPresent: true, lastUpdateTimeUnix: "0", lastUpdateTimeUnixPresent: false,
      distance: 0, distancePresent: false, certainty: 0, certaintyPresent: false, score: 0, scorePresent: false, explainScore: "", explainScorePresent: false,
      generative: "", generativePresent: false, isConsistentPresent: false, vectorBytes: "", idAsBytes: uuidBytes(id(3)), rerankScore: 0, rerankScorePresent: false, vectors: [],
    });
    expect(hit.properties.nonRefProps!.fields).toMatchObject({ score: { nullValue: null }, tags: { listValue: { textValues: { values: [] } } }, wordCount: { intValue: "103" } });
    expect(a.json).toMatchObject({ generativeGroupedResult: "", groupByResults: [] });
  });

  it("picks nested properties and follows references with their own metadata", async () => {
    const [shelf] = results(
      await rpc("Search", {
        collection: "Shelf",
        properties: {
          nonRefProperties: ["label"],
          objectProperties: [{ propName: "meta", primitiveProperties: ["owner"], objectProperties: [{ propName: "inner", primitiveProperties: ["deep"] }] }],
          refProperties: [{ referenceProperty: "hasArticle", targetCollection: "Article", properties: { nonRefProperties: ["title"] }, metadata: { uuid: true } }],
        },
      }),
    );
    expect(shelf.properties.nonRefProps!.fields).toEqual({
      label: { textValue: "first shelf" },
      meta: { objectValue: { fields: { inner: { objectValue: { fields: { deep: { boolValue: true } } } }, owner: { textValue: "ann" } } } },
    });
    expect(shelf.properties.refPropsRequested).toBe(true);
    const [ref] = shelf.properties.refProps;
    expect(ref.propName).toBe("hasArticle");
    expect(ref.properties[0].nonRefProps.fields).toEqual({ title: { textValue: "The telescope and the stars" } });
    expect(ref.properties[0].metadata.id).toBe(id(1));
  });
});

describe("what a whole object's request gets back", () => {
  it("answers a blob asked by name with its base64 text, which every non-reference property leaves out", async () => {
    const named = await rpc("Search", { collection: "Shelf", properties: { nonRefProperties: ["label", "blob"] } });
    expect(results(named)[0].properties.nonRefProps!.fields).toEqual({ label: { textValue: "first shelf" }, blob: { blobValue: "aGVsbG8=" } });
    const all = await rpc("Search", { collection: "Shelf", properties: { returnAllNonrefProperties: true, nonRefProperties: ["blob"] } });
    expect(results(all)[0].properties.nonRefProps!.fields).not.toHaveProperty("blob");
  });

  it("resolves a multi-target reference with the first class asked for it, and gives no entry where none resolved", async () => {
    const crate = { class: "Crate", vectorizer: "none", properties: [{ name: "label", dataType: ["text"] }, { name: "holds", dataType: ["Article", "Shelf"] }] };
    expect((await call(double(), "POST", "/v1/schema", crate)).status).toBe(200);
    const beacon = (className: string, n: number) => ({ beacon: `weaviate://localhost/${className}/${id(n)}` });
    const objects = [
      { class: "Crate", id: id(0x300), properties: { label: "mixed", holds: [beacon("Article", 1), beacon("Shelf", 0x258), beacon("Article", 2)] } },
      { class: "Crate", id: id(0x301), properties: { label: "empty" } },
    ];
    for (const object of objects) expect((await call(double(), "POST", "/v1/objects", object)).status).toBe(200);
    const entry = (targetCollection: string) => ({ referenceProperty: "holds", targetCollection, properties: {}, metadata: { uuid: true } });
    const found = results(await rpc("Search", { collection: "Crate", sortBy: [{ path: ["label"], ascending: false }], properties: { refProperties: [entry("Shelf"), entry("Article")] } }));
    const refIds = (result: Result) => result.properties.refProps.map((ref) => [ref.propName, ref.properties.map((p: any) => [p.targetCollection, p.metadata.id])]);
    const shelfTwice = [["Shelf", id(0x258)]];
    expect(refIds(found[0])).toEqual([["holds", shelfTwice], ["holds", shelfTwice]]);
    expect(found[1].properties).toMatchObject({ refProps: [], refPropsRequested: true });
  });
});

describe("Search, Aggregate and TenantsGet", () => {
  it.each([
    ["a page", { limit: 2, offset: 1 }, [2, 3]],
    ["a page with the limit as text", { limit: "2" }, [1, 2]],
    ["a cursor", { limit: 2, after: id(3) }, [4, 5]],
    ["a sort", { sortBy: [{ path: ["wordCount"], ascending: false }], limit: 2 }, [5, 4]],
    ["a filter and a sort", { filters: { operator: "OPERATOR_EQUAL", target: { property: "published" }, valueBoolean: true }, sortBy: [{ path: ["wordCount"] }] }, [5, 3, 2]],
    ["And of two conditions", { filters: { operator: "OPERATOR_AND", filters: [{ operator: "OPERATOR_EQUAL", target: { property: "published" }, valueBoolean: true }, { operator: "OPERATOR_GREATER_THAN", target: { property: "wordCount" }, valueInt: "102" }] } }, [3, 5]],
    ["a date written as text", { filters: { operator: "OPERATOR_LESS_THAN", target: { property: "createdAt" }, valueText: "2024-01-04T00:00:00Z" } }, [1, 2]],
    ["a number written as text", { filters: { operator: "OPERATOR_LESS_THAN_EQUAL", target: { property: "wordCount" }, valueText: "102" } }, [1, 2]],
    ["an id", { filters: { operator: "OPERATOR_EQUAL", target: { property: "_id" }, valueText: id(4) } }, [4]],
    ["IsNull", { filters: { operator: "OPERATOR_IS_NULL", target: { property: "score" }, valueBoolean: true } }, [3]],
    ["ContainsAny", { filters: { operator: "OPERATOR_CONTAINS_ANY", target: { property: "tags" }, valueTextArray: { values: ["t4", "t5"] } } }, [4, 5]],
  ])("finds objects by %s", async (_, request, want) => {
    const a = await rpc("Search", { collection: "Article", metadata: { uuid: true }, ...request });
    expect(ids(a)).toEqual(want.map(id));
  });

  it("filters through a reference", async () => {
    const filters = { operator: "OPERATOR_LIKE", target: { singleTarget: { on: "hasArticle", target: { property: "title" } } }, valueText: "tele*" };
    expect(ids(await rpc("Search", { collection: "Shelf", filters, metadata: { uuid: true } }))).toEqual([id(0x258)]);
  });

  it("counts what a filter finds, and a tenant's objects", async () => {
    const filters = { operator: "OPERATOR_EQUAL", target: { property: "published" }, valueBoolean: true };
    expect((await rpc("Aggregate", { collection: "Article", objectsCount: true, filters })).json).toMatchObject({ singleResult: { objectsCount: "3" } });
    expect((await rpc("Aggregate", { collection: "Ledger", tenant: "t1", objectsCount: true })).json).toMatchObject({ singleResult: { objectsCount: "3" } });
  });

  it("counts what a search finds up to the object limit", async () => {
    const hybrid = { query: "robots", alphaParam: 0, useAlphaParam: true };
    expect((await rpc("Aggregate", { collection: "Article", objectsCount: true, hybrid, objectLimit: 100 })).json).toMatchObject({ singleResult: { objectsCount: "3" } });
    expect((await rpc("Aggregate", { collection: "Article", objectsCount: true, hybrid, objectLimit: 2 })).json).toMatchObject({ singleResult: { objectsCount: "2" } });
    const unbounded = await rpc("Aggregate", { collection: "Shelf", objectsCount: true, nearVector: { vectorBytes: float32Bytes([1, 0, 0]) } });
    expect([unbounded.status, unbounded.json]).toEqual([500, { code: "unknown", message: "must provide certainty or objectLimit with vector search" }]);
  });

  it("lists a class's tenants with their status, or the named ones that exist", async () => {
    expect((await rpc("TenantsGet", { collection: "Ledger" })).json).toMatchObject({
      tenants: [
        { name: "t1", activityStatus: "TENANT_ACTIVITY_STATUS_HOT" },
        { name: "t2", activityStatus: "TENANT_ACTIVITY_STATUS_COLD" },
      ],
    });
    expect((await rpc("TenantsGet", { collection: "Ledger", names: { values: ["t2", "zz"] } })).json).toMatchObject({ tenants: [{ name: "t2" }] });
  });
});

describe("BatchObjects and BatchDelete", () => {
  const count = async (filters?: unknown) => ((await rpc("Aggregate", { collection: "Article", objectsCount: true, filters })).json as any).singleResult.objectsCount;

  it("writes typed lists, nested objects and references, and fails each bad object on its own", async () => {
    const a = await rpc("BatchObjects", {
      objects: [
        {
          uuid: id(0x259),
          collection: "Shelf",
          vectorBytes: float32Bytes([1, 0, 0]),
          properties: {
            nonRefProperties: { label: "second shelf", where: { latitude: 1.5, longitude: 2.5 } },
            intArrayProperties: [{ propName: "counts", values: ["7", 8] }],
            numberArrayProperties: [{ propName: "weights", valuesBytes: packedFloat64([0.25, 4]) }],
            objectProperties: [{ propName: "meta", value: { nonRefProperties: { owner: "bo" }, objectProperties: [{ propName: "inner", value: { nonRefProperties: { deep: false } } }] } }],
            objectArrayProperties: [{ propName: "items", values: [{ nonRefProperties: { sku: "c3" } }] }],
            emptyListProps: ["flags"],
            singleTargetRefProps: [{ propName: "hasArticle", uuids: [id(2)] }],
          },
        },
        { uuid: id(0x25a), collection: "Shelf", properties: { nonRefProperties: { label: 5 } } },
        { uuid: id(0x25b), collection: "Ledger", properties: { nonRefProperties: { entry: "no tenant" } } },
      ],
    });
    expect(a.status).toBe(200);
    expect((a.json as any).errors).toEqual([
      { index: 1, error: expect.stringContaining("label") },
      { index: 2, error: "class Ledger has multi-tenancy enabled, but request was without tenant" },
    ]);
    const found = await rpc("Search", {
      collection: "Shelf",
      filters: { operator: "OPERATOR_EQUAL", target: { property: "_id" }, valueText: id(0x259) },
      metadata: { vector: true },
      properties: { returnAllNonrefProperties: true, refProperties: [{ referenceProperty: "hasArticle", properties: { nonRefProperties: ["title"] } }] },
    });
    const [shelf] = results(found);
    expect(shelf.properties.nonRefProps!.fields).toMatchObject({
      counts: { listValue: { intValues: { values: packedInt64([7, 8]) } } },
      weights: { listValue: { numberValues: { values: packedFloat64([0.25, 4]) } } },
      flags: { listValue: { boolValues: { values: [] } } },
      meta: { objectValue: { fields: { owner: { textValue: "bo" }, inner: { objectValue: { fields: { deep: { boolValue: false } } } } } } },
      items: { listValue: { objectValues: { values: [{ fields: { sku: { textValue: "c3" } } }] } } },
    });
    expect(shelf.properties.refProps[0].properties[0].nonRefProps.fields.title).toEqual({ textValue: "A coffee for the robots" });
    expect(shelf.metadata.vector).toEqual([1, 0, 0]);
  });

  it("counts what a dry run would delete, then deletes it", async () => {
    const filters = { operator: "OPERATOR_GREATER_THAN", target: { property: "wordCount" }, valueInt: 103 };
    const dry = await rpc("BatchDelete", { collection: "Article", filters, dryRun: true, verbose: true });
    expect(dry.json).toMatchObject({ failed: "0", matches: "2", successful: "2", objects: [{ uuid: uuidBytes(id(4)), successful: true, error: "" }, { uuid: uuidBytes(id(5)), successful: true, error: "" }] });
    expect(await count()).toBe("5");
    expect((await rpc("BatchDelete", { collection: "Article", filters })).json).toMatchObject({ matches: "2", successful: "2", objects: [] });
    expect(await count()).toBe("3");
    expect(await count(filters)).toBe("0");
  });

  it("refuses a delete without a filter", async () => {
    const a = await rpc("BatchDelete", { collection: "Article" });
    expect([a.status, a.json]).toEqual([500, { code: "unknown", message: "validate: empty match.where clause" }]);
    expect(await count()).toBe("5");
  });
});

describe("failed calls", () => {
  const noProp = "no such prop with name 'nope' found in class 'Article' in the schema. Check your schema files for which properties in this class are available";
  const published = { operator: "OPERATOR_EQUAL", target: { property: "published" }, valueBoolean: true };
  it.each([
    ["not JSON", "Search", "{not json", "proto: syntax error (line 1:2): invalid value not"],
    ["filters nested past the limit", "Search", `{"filters":${'{"filters":['.repeat(3000)}${"]}".repeat(3000)}}`, "proto: exceeded max recursion depth"],
    ["a negative limit", "Search", '{"collection": "Article", "limit": -1}', "proto: (line 1:36): invalid value for uint32 field limit: -1"],
    ["a cursor with a filter", "Search", { collection: "Article", after: id(1), filters: published }, "cursor api: invalid 'after' parameter: where cannot be set with after and limit parameters"],
    ["a cursor with a sort", "Search", { collection: "Article", after: id(1), sortBy: [{ path: ["title"] }] }, "cursor api: invalid 'after' parameter: sort cannot be set with after and limit parameters"],
    ["a sort on an unknown property", "Search", { collection: "Article", sortBy: [{ path: ["nope"] }] }, `invalid 'sort' parameter: sort parameter at position 0: ${noProp}`],
    ["a filter on an unknown property", "Search", { collection: "Article", filters: { operator: "OPERATOR_EQUAL", target: { property: "nope" }, valueText: "x" } }, noProp],
    ["a count filtered on an unknown property", "Aggregate", { collection: "Article", objectsCount: true, filters: { operator: "OPERATOR_EQUAL", target: { property: "nope" }, valueText: "x" } }, `parse params: extract filters: ${noProp}`],
    ["a word for a number", "Search", { collection: "Article", filters: { operator: "OPERATOR_EQUAL", target: { property: "wordCount" }, valueText: "x" } }, `expected an integer value, but could not parse string 'x' as int: strconv.ParseFloat: parsing "x": invalid syntax`],
    ["a page past the maximum", "Search", { collection: "Article", limit: 3, offset: 10000 }, "explorer: list class: search: invalid pagination params: query maximum results exceeded: the total limit calculated from the provided offset '10000' and limit '3' exceeds the configured value for QUERY_MAXIMUM_RESULTS '10000'. If you've supplied a negative offset or limit, this may be an underflow error"],
    ["a multi-tenant read without tenant", "Search", { collection: "Ledger" }, "explorer: list class: search: object search at index ledger: class Ledger has multi-tenancy enabled, but request was without tenant"],
    ["a cold tenant", "Search", { collection: "Ledger", tenant: "t2" }, "explorer: list class: search: object search at index ledger: tenant not active: 't2'"],
    ["a count without tenant", "Aggregate", { collection: "Ledger", objectsCount: true }, "aggregate: class Ledger has multi-tenancy enabled, but request was without tenant"],
    ["tenants of a class without them", "TenantsGet", { collection: "Article" }, 'get tenants: failed to execute query: could not get tenants: could not get tenants: multi-tenancy is not enabled for class "Article"'],
    ["two search kinds", "Search", { collection: "Article", bm25Search: { query: "robots" }, nearText: { query: ["robots"] } }, "conflict: both near<Media> and keyword-based (bm25) arguments present, choose one"],
    ["a query vector of another length", "Search", { collection: "Shelf", nearVector: { vectorBytes: "zczMPc3MTD4=" } }, /distance between entrypoint and query node: 3 vs 2: vector lengths don't match$/],
  ])("%s: 500 unknown with the server's text", async (_, method, body, message) => {
    const a = await rpc(method, body);
    expect(a.status).toBe(500);
    expect(a.json).toEqual({ code: "unknown", message: expect.stringMatching(message instanceof RegExp ? message : `^${message.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`) });
  });

  it("reads members by either name and ignores unknown ones", () => {
    const msg = decodeMessage(Buffer.from('{"collection": "A", "uses_127_api": true, "limit": "3", "nope": {"x": [1]}, "sort_by": [{"path": ["p"]}]}'), SearchRequestLayout);
    expect(msg).toEqual({ collection: "A", uses127Api: true, limit: 3, sortBy: [{ path: ["p"] }] });
  });
});

describe("keys and roles", () => {
  const users = { users: [{ username: "reader", apiKey: "reader-key", roles: [] }] };
  const keyed = useDouble({ seed: SEED_FILE, apiKey: "admin-key", users });
  const search = (headers: Record<string, string>) => call(keyed(), "POST", ROAD + "Search", { collection: "Article", limit: 1 }, { ...HEADERS, ...headers });

  it.each([
    ["no key", {}],
    ["a wrong key", { Authorization: "Bearer wrong-key" }],
  ])("fails the call itself with %s", async (_, headers) => {
    const a = await search(headers);
    expect([a.status, a.json]).toEqual([500, { code: "unknown", message: "extract auth: unauthorized: invalid api key" }]);
  });

  it.each([
    ["BatchObjects", { objects: [{ collection: "Article", properties: { nonRefProperties: { title: "x" } } }] }, "update_data [[Domain: data, Collection: Article, Tenant: *, Object: *]]"],
    ["BatchDelete", { collection: "Article", filters: { operator: "OPERATOR_EQUAL", target: { property: "wordCount" }, valueInt: 101 } }, "delete_data [[Domain: data, Collection: Article, Tenant: *, Object: *]]"],
  ])("refuses %s to a user without the write permission", async (method, body, need) => {
    const a = await call(keyed(), "POST", ROAD + method, body, { ...HEADERS, Authorization: "Bearer reader-key" });
    expect([a.status, a.json]).toEqual([403, { code: "permission_denied", message: `rbac: authorization, forbidden action: user 'reader' has insufficient permissions to ${need}` }]);
  });

  it("refuses a user without the read permission and serves the admin", async () => {
    const a = await search({ Authorization: "Bearer reader-key" });
    expect([a.status, a.json]).toEqual([
      403,
      { code: "permission_denied", message: "rbac: authorization, forbidden action: user 'reader' has insufficient permissions to read_data [[Domain: data, Collection: Article, Tenant: *, Object: *]]" },
    ]);
    expect((await search({ Authorization: "Bearer admin-key" })).status).toBe(200);
  });
});
