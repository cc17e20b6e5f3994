// The REST endpoints the workbench calls: status codes and bodies as a Weaviate server sends them.

import { describe, expect, it } from "vitest";
import { SEED, SEED_CLASS_NAMES, call, classNames, useDouble } from "./helpers.js";

const JSON_HEADERS = { "Content-Type": "application/json" };
const MISSING = "00000000-0000-4000-8000-000000000000";

interface Case {
  name: string;
  method: string;
  path: string;
  body?: string;
  headers?: Record<string, string>;
  status: number;
  /** The exact body; undefined means an empty body. */
  text?: string;
}

/** Runs a table of request/answer cases; empty answers must also lack a Content-Type. */
function table(double: () => Parameters<typeof call>[0], cases: Case[]) {
  it.each(cases.map((c) => [c.name, c] as const))("%s", async (_name, c) => {
    const a = await call(double(), c.method, c.path, c.body, c.body === undefined ? c.headers : { ...JSON_HEADERS, ...c.headers });
    expect(a.status).toBe(c.status);
    if (c.text === undefined) {
      expect(a.text).toBe("");
      expect(a.headers["content-type"]).toBeUndefined();
    } else {
      expect(a.text).toBe(c.text + "\n");
      expect(a.headers["content-type"]).toBe("application/json");
    }
  });
}

const err = (message: string) => JSON.stringify({ error: [{ message }] });
// Schema changes are refused with an empty "allowed" member beside the error list.
const schemaErr = (message: string) => JSON.stringify({ allowed: null, error: [{ message }] });
const framework = (code: number, message: string) => JSON.stringify({ code, message });

describe("framework layer: routing, content types, body parsing", () => {
  const double = useDouble();
  table(double, [
    { name: "unknown path", method: "GET", path: "/v1/foo", status: 404, text: framework(404, "path /v1/foo was not found") },
    { name: "wrong method lists the others", method: "PUT", path: "/v1/schema", status: 405, text: framework(405, "method PUT is not allowed, but [GET,POST] are") },
    { name: "text/plain body", method: "POST", path: "/v1/schema", body: "{}", headers: { "Content-Type": "text/plain;charset=UTF-8" }, status: 415, text: framework(415, 'unsupported media type "text/plain", only [application/yaml application/json] are allowed') },
    { name: "body without Content-Type", method: "POST", path: "/v1/objects", body: "{}", headers: { "Content-Type": "" }, status: 415, text: framework(415, 'unsupported media type "application/octet-stream", only [application/yaml application/json] are allowed') },
    { name: "merge-patch type on PATCH", method: "PATCH", path: `/v1/objects/Article/${SEED.robotsArticle}`, body: "{}", headers: { "Content-Type": "application/merge-patch+json" }, status: 415, text: framework(415, 'unsupported media type "application/merge-patch+json", only [application/yaml application/json] are allowed') },
    { name: "Accept refusing JSON", method: "GET", path: "/v1/meta", headers: { Accept: "text/html" }, status: 406, text: framework(406, "unsupported media type requested, only [application/json] are available") },
    { name: "non-JSON body", method: "POST", path: "/v1/schema", body: "hello", status: 400, text: framework(400, `parsing body body from "" failed, because invalid character 'h' looking for beginning of value`) },
    { name: "truncated JSON", method: "POST", path: "/v1/objects", body: '{"class":', status: 400, text: framework(400, `parsing body body from "" failed, because unexpected EOF`) },
    { name: "wrong JSON type of a field", method: "POST", path: "/v1/objects", body: '{"class":5}', status: 400, text: framework(400, `parsing body body from "" failed, because json: cannot unmarshal number into Go struct field Object.class of type string`) },
    { name: "wrong type deep in a class", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"t","dataType":"text"}]}', status: 400, text: framework(400, `parsing body body from "" failed, because json: cannot unmarshal string into Go struct field Property.properties.dataType of type []string`) },
    { name: "empty required body", method: "POST", path: "/v1/schema", body: "", status: 422, text: framework(602, "body in body is required") },
    { name: "whitespace-only body counts as none", method: "POST", path: "/v1/batch/objects", body: "  \n", status: 422, text: framework(602, "body in body is required") },
    { name: "malformed uuid in the path", method: "GET", path: "/v1/objects/Article/abc", status: 422, text: framework(601, 'id in path must be of type uuid: "abc"') },
    { name: "integer query parameter", method: "GET", path: "/v1/objects?class=Article&limit=abc", status: 422, text: framework(601, 'limit in query must be of type int64: "abc"') },
  ]);

  it("accepts a JSON body with a charset parameter and a trailing-slash path", async () => {
    const a = await call(double(), "POST", "/v1/schema/", '{"class":"Fine"}', { "Content-Type": "application/json; charset=utf-8" });
    expect(a.status).toBe(200);
  });

  it("answers a malformed percent escape with the HTTP server's plain 400", async () => {
    const a = await call(double(), "GET", "/v1/schema/%zz");
    expect([a.status, a.text]).toEqual([400, "400 Bad Request"]);
  });
});

describe("schema", () => {
  const double = useDouble();

  it("lists the seed classes with their defaults filled in", async () => {
    const a = await call(double(), "GET", "/v1/schema");
    const classes = (a.json as { classes: Array<Record<string, any>> }).classes;
    expect(classNames(a)).toEqual(SEED_CLASS_NAMES["1.39"]);
    const draft = classes.find((c) => c.class === "Draft")!;
    expect(draft.properties).toBeNull();
    const product = classes.find((c) => c.class === "Product")!;
    expect(product.properties.filter((p: any) => p.dataType[0] === "text").length).toBeGreaterThan(8);
    const ticket = classes.find((c) => c.class === "Ticket")!;
    expect(ticket.multiTenancyConfig).toEqual({ autoTenantActivation: false, autoTenantCreation: false, enabled: true });
  });

  it("answers an empty database with an empty list, not null", async () => {
    for (const c of SEED_CLASS_NAMES["1.39"]) await call(double(), "DELETE", `/v1/schema/${c}`);
    const a = await call(double(), "GET", "/v1/schema");
    expect(a.text).toBe('{"classes":[]}\n');
  });

  it("creates a class with Weaviate's defaults and normalised names, and answers 200 with it", async () => {
    const a = await call(double(), "POST", "/v1/schema", {
      class: "article2",
      description: "News",
      properties: [
        { name: "Title", dataType: ["text"] },
        { name: "legacy", dataType: ["string"] },
        { name: "count", dataType: ["int"] },
        { name: "Owner", dataType: ["Author"] },
      ],
    });
    expect(a.status).toBe(200);
    const cls = a.json as Record<string, any>;
    expect(cls.class).toBe("Article2");
    expect(cls.vectorizer).toBe("none");
    expect(cls.vectorIndexType).toBe("hnsw");
    expect(cls.vectorIndexConfig.distance).toBe("cosine");
    expect(cls.invertedIndexConfig).toEqual({
      bm25: { b: 0.75, k1: 1.2 },
      cleanupIntervalSeconds: 60,
      stopwords: { additions: null, preset: "en", removals: null },
      usingBlockMaxWAND: true,
    });
    expect(cls.replicationConfig).toEqual({ asyncEnabled: false, deletionStrategy: "TimeBasedResolution", factor: 1 });
    expect(cls.shardingConfig.desiredCount).toBe(1);
    expect(cls.properties).toEqual([
      { dataType: ["text"], indexFilterable: true, indexRangeFilters: false, indexSearchable: true, name: "title", tokenization: "word" },
      { dataType: ["text"], indexFilterable: true, indexRangeFilters: false, indexSearchable: true, name: "legacy", tokenization: "whitespace" },
      { dataType: ["int"], indexFilterable: true, indexRangeFilters: false, indexSearchable: false, name: "count" },
      { dataType: ["Author"], indexFilterable: true, indexRangeFilters: false, indexSearchable: false, name: "owner" },
    ]);
    expect((await call(double(), "GET", "/v1/schema/Article2")).json).toEqual(cls);
  });

  it.each([
    ["text2vec-openai", { vectorizeClassName: true }],
    ["text2vec-transformers", { poolingStrategy: "masked_mean", vectorizeClassName: true }],
  ])("gives every property of a %s class the module's property settings, and the class its defaults", async (module, classConfig) => {
    const a = await call(double(), "POST", "/v1/schema", { class: "Doc", vectorizer: module, properties: [{ name: "body", dataType: ["text"] }, { name: "n", dataType: ["int"] }] });
    const cls = a.json as Record<string, any>;
    expect(cls.moduleConfig).toEqual({ [module]: classConfig });
    for (const p of cls.properties) expect(p.moduleConfig).toEqual({ [module]: { skip: false, vectorizePropertyName: false } });
  });

  it("reads a class with a lower-case first letter, but not another case", async () => {
    expect((await call(double(), "GET", "/v1/schema/article")).status).toBe(200);
    const other = await call(double(), "GET", "/v1/schema/ARTICLE");
    expect([other.status, other.text]).toEqual([404, ""]);
  });

  table(double, [
    { name: "duplicate class", method: "POST", path: "/v1/schema", body: '{"class":"article"}', status: 422, text: schemaErr("class name Article already exists") },
    { name: "class differing only in case", method: "POST", path: "/v1/schema", body: '{"class":"ARTICLE"}', status: 422, text: schemaErr('class already exists: found similar class "Article"') },
    { name: "invalid class name", method: "POST", path: "/v1/schema", body: '{"class":"my-class"}', status: 422, text: schemaErr("'My-class' is not a valid class name") },
    { name: "no class name", method: "POST", path: "/v1/schema", body: "{}", status: 422, text: schemaErr("'' is not a valid class name") },
    { name: "name too long", method: "POST", path: "/v1/schema", body: JSON.stringify({ class: "A" + "b".repeat(255) }), status: 422, text: schemaErr(`'A${"b".repeat(255)}' is not a valid class name. Name should not be longer than 255 characters`) },
    { name: "unknown data type", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"title","dataType":["strin"]}]}', status: 422, text: schemaErr("property 'title': invalid dataType: [strin]: unknown primitive data type 'strin'") },
    { name: "empty data type", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"title","dataType":[]}]}', status: 422, text: schemaErr("property 'title': invalid dataType: []: dataType must have at least one element") },
    { name: "bad property name", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"my-prop","dataType":["text"]}]}', status: 422, text: schemaErr("'my-prop' is not a valid property name. Property names in Weaviate are restricted to valid GraphQL names, which must be “/[_A-Za-z][_0-9A-Za-z]{0,230}/”") },
    { name: "reserved property name", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"id","dataType":["text"]}]}', status: 422, text: schemaErr("'id' is a reserved property name") },
    { name: "duplicate property", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"title","dataType":["text"]},{"name":"Title","dataType":["text"]}]}', status: 422, text: schemaErr('class "X": conflict for property "title": already in use or provided multiple times') },
    { name: "tokenization on a number", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"n","dataType":["int"],"tokenization":"word"}]}', status: 422, text: schemaErr("tokenization is not allowed for data type 'int'") },
    { name: "unknown tokenization", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"t","dataType":["text"],"tokenization":"foo"}]}', status: 422, text: schemaErr("tokenization 'foo' is not allowed for data type 'text'") },
    { name: "vectorizer module not enabled", method: "POST", path: "/v1/schema", body: '{"class":"X","vectorizer":"text2vec-foo"}', status: 422, text: schemaErr('vectorizer: no module with name "text2vec-foo" present') },
    { name: "unknown index type", method: "POST", path: "/v1/schema", body: '{"class":"X","vectorIndexType":"foo"}', status: 422, text: schemaErr('unrecognized or unsupported vectorIndexType "foo"') },
    { name: "nested properties on text", method: "POST", path: "/v1/schema", body: '{"class":"X","properties":[{"name":"x","dataType":["text"],"nestedProperties":[{"name":"a","dataType":["text"]}]}]}', status: 422, text: schemaErr("property 'x': nestedProperties not allowed for data types other than object/object[]") },
    { name: "missing class", method: "GET", path: "/v1/schema/Nope", status: 404 },
    { name: "class deletion answers 200 without a body", method: "DELETE", path: "/v1/schema/Note", status: 200 },
    { name: "deleting a missing class too", method: "DELETE", path: "/v1/schema/Nope", status: 200 },
  ]);
});

describe("updating a class", () => {
  const double = useDouble();
  const article = async () => (await call(double(), "GET", "/v1/schema/Article")).json as Record<string, any>;

  it("takes stopwords without additions and removals as none of them", async () => {
    const a = await call(double(), "PUT", "/v1/schema/Article", { class: "Article", invertedIndexConfig: { stopwords: { preset: "none", additions: null } } });
    expect(a.status).toBe(200);
    expect((a.json as Record<string, any>).invertedIndexConfig.stopwords).toEqual({ additions: null, preset: "none", removals: null });
    expect((await article()).invertedIndexConfig.stopwords).toEqual({ additions: null, preset: "none", removals: null });
  });

  it("answers a change of the vector index type with 200 and no body, and keeps the class", async () => {
    const before = await article();
    const a = await call(double(), "PUT", "/v1/schema/Article", { ...before, vectorIndexType: "flat", description: "changed" });
    expect([a.status, a.text]).toEqual([200, ""]);
    expect(await article()).toEqual(before);
  });
});

describe("listing objects", () => {
  const double = useDouble();

  it("lists by UUID order with the page count, vectorWeights null and reference hrefs", async () => {
    const a = await call(double(), "GET", "/v1/objects?class=Article&limit=3");
    const body = a.json as { deprecations: unknown[]; objects: Array<Record<string, any>>; totalResults: number };
    expect(body.deprecations).toEqual([]);
    expect(body.totalResults).toBe(3);
    const ids = body.objects.map((o) => o.id);
    expect(ids).toEqual([...ids].sort());
    const first = body.objects[0];
    expect(Object.keys(first).sort()).toEqual(["class", "creationTimeUnix", "id", "lastUpdateTimeUnix", "properties", "vectorWeights"]);
    expect(first.vectorWeights).toBeNull();
    expect(first.properties.author[0].href).toBe(first.properties.author[0].beacon.replace("weaviate://localhost", "/v1/objects"));
    expect(first.vector).toBeUndefined();
  });

  it("pages with the after cursor and with offset", async () => {
    const all = ((await call(double(), "GET", "/v1/objects?class=Article&limit=100")).json as { objects: Array<{ id: string }> }).objects.map((o) => o.id);
    const after = ((await call(double(), "GET", `/v1/objects?class=Article&limit=2&after=${all[3]}`)).json as { objects: Array<{ id: string }> }).objects.map((o) => o.id);
    expect(after).toEqual(all.slice(4, 6));
    const offset = ((await call(double(), "GET", "/v1/objects?class=Article&limit=2&offset=5")).json as { objects: Array<{ id: string }> }).objects.map((o) => o.id);
    expect(offset).toEqual(all.slice(5, 7));
  });

  it("uses the default page size of 10, matches the class case-insensitively, includes vectors on request", async () => {
    const a = (await call(double(), "GET", "/v1/objects?class=article&include=vector")).json as { objects: Array<Record<string, any>> };
    expect(a.objects).toHaveLength(10);
    expect(a.objects[0].vector).toHaveLength(64);
  });

  it("omits totalResults on an empty page and lists across classes without class", async () => {
    expect((await call(double(), "GET", "/v1/objects?class=Note&limit=0")).text).toBe('{"deprecations":[],"objects":[]}\n');
    const across = (await call(double(), "GET", "/v1/objects?limit=100")).json as { deprecations: unknown; objects: Array<{ class: string }> };
    expect(across.deprecations).toBeNull();
    expect(new Set(across.objects.map((o) => o.class))).toEqual(new Set(["Article", "Author", "Note", "Product", "Recipe", "Story"]));
  });

  const maxMessage = "query maximum results exceeded: the total limit calculated from the provided offset '0' and limit '20000' exceeds the configured value for QUERY_MAXIMUM_RESULTS '10000'. If you've supplied a negative offset or limit, this may be an underflow error";
  table(double, [
    { name: "unknown class", method: "GET", path: "/v1/objects?class=Nope", status: 404 },
    { name: "limit over the maximum", method: "GET", path: "/v1/objects?class=Note&limit=20000", status: 422, text: err(`msg:offset or limit code:400 err:${maxMessage}`) },
    { name: "limit over the maximum without class", method: "GET", path: "/v1/objects?limit=20000", status: 500, text: err(`list objects: ${maxMessage}`) },
    { name: "unknown include", method: "GET", path: "/v1/objects?class=Note&include=foo", status: 400, text: err("unrecognized property 'foo' in ?include list") },
    { name: "cursor without limit", method: "GET", path: "/v1/objects?class=Note&after=", status: 422, text: err("msg:cursor api: invalid 'after' parameter code:400 err:limit parameter must be set") },
    { name: "cursor with offset", method: "GET", path: "/v1/objects?class=Note&after=&limit=1&offset=1", status: 422, text: err("msg:cursor api: invalid 'after' parameter code:400 err:offset cannot be set with after and limit parameters") },
    { name: "cursor not a uuid", method: "GET", path: "/v1/objects?class=Note&after=x&limit=1", status: 422, text: err("msg:cursor api: invalid 'after' parameter code:400 err:after parameter 'x' is not a valid uuid: invalid UUID length: 1") },
    { name: "cursor without class", method: "GET", path: "/v1/objects?after=&limit=1", status: 500, text: err("list objects: after parameter not allowed, cursor must be specific to one class, set class query param") },
    { name: "multi-tenant class without tenant", method: "GET", path: "/v1/objects?class=Ticket", status: 422, text: err("msg:search index ticket code:422 err:class Ticket has multi-tenancy enabled, but request was without tenant") },
    { name: "unknown tenant", method: "GET", path: "/v1/objects?class=Ticket&tenant=t9", status: 422, text: err('msg:search index ticket code:422 err:tenant not found: "t9"') },
    { name: "inactive tenant", method: "GET", path: "/v1/objects?class=Ticket&tenant=initech", status: 422, text: err("msg:search index ticket code:422 err:tenant not active: 'initech'") },
    { name: "tenant on a plain class", method: "GET", path: "/v1/objects?class=Note&tenant=acme", status: 422, text: err("msg:search index note code:422 err:class Note has multi-tenancy disabled, but request was with tenant") },
    { name: "single object missing", method: "GET", path: `/v1/objects/Article/${MISSING}`, status: 404 },
    { name: "HEAD of an existing object", method: "HEAD", path: `/v1/objects/Article/${SEED.robotsArticle}`, status: 204 },
  ]);

  it("lists one tenant of a multi-tenant class, without a tenant member (the request named it)", async () => {
    const a = (await call(double(), "GET", "/v1/objects?class=Ticket&tenant=globex")).json as { objects: Array<Record<string, any>> };
    expect(a.objects.map((o) => [o.tenant, o.properties.subject])).toEqual([[undefined, "Feature request: dark mode"]]);
  });
});

describe("creating objects", () => {
  const double = useDouble();

  it("answers 200 with the generated id, times and normalised properties", async () => {
    const a = await call(double(), "POST", "/v1/objects", { class: "note", properties: { Text: "hello", priority: 3, pinned: null } });
    expect(a.status).toBe(200);
    const o = a.json as Record<string, any>;
    expect(o.class).toBe("Note");
    expect(o.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(o.creationTimeUnix).toBe(o.lastUpdateTimeUnix);
    expect(o.properties).toEqual({ text: "hello", priority: 3 });
    expect(o.vectorWeights).toBeUndefined();
    expect(o.vector).toBeUndefined();
    const read = (await call(double(), "GET", `/v1/objects/Note/${o.id}`)).json as Record<string, any>;
    expect(read.properties).toEqual({ text: "hello", priority: 3 });
  });

  it("vectorises objects of a text-vectorizer class and answers with the vector", async () => {
    const a = (await call(double(), "POST", "/v1/objects", { class: "Article", properties: { title: "Robots" } })).json as Record<string, any>;
    expect(a.vector).toHaveLength(64);
  });

  it("creates unknown classes and properties by auto-schema, numbers as number", async () => {
    const a = await call(double(), "POST", "/v1/objects", {
      class: "gadget",
      properties: { name: "x", count: 5, when: "2024-05-01T10:00:00.120+00:00", ref: SEED.robotsArticle, tags: ["a"], flags: [], on: true, meta: { a: 1 }, loc: { latitude: 1.5, longitude: 2 } },
    });
    expect(a.status).toBe(200);
    expect((a.json as Record<string, any>).properties.when).toBe("2024-05-01T10:00:00.12Z");
    const cls = (await call(double(), "GET", "/v1/schema/Gadget")).json as Record<string, any>;
    const types = Object.fromEntries(cls.properties.map((p: any) => [p.name, p.dataType[0]]));
    expect(types).toEqual({ name: "text", count: "number", when: "date", ref: "uuid", tags: "text[]", flags: "text[]", on: "boolean", meta: "object", loc: "geoCoordinates" });
    expect(cls.vectorizer).toBeUndefined();
    expect(cls.vectorConfig.default.vectorizer).toEqual({ none: {} });
    expect(cls.properties[0].description).toMatch(/^This property was generated by Weaviate's auto-schema feature on \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}$/);
    expect(cls.properties.find((p: any) => p.name === "meta").nestedProperties[0]).toMatchObject({ name: "a", dataType: ["number"] });
  });

  table(double, [
    { name: "text given a number", method: "POST", path: "/v1/objects", body: '{"class":"Article","properties":{"title":5}}', status: 422, text: err("invalid object: invalid text property 'title' on class 'Article': not a string, but json.Number") },
    { name: "int given text", method: "POST", path: "/v1/objects", body: '{"class":"Article","properties":{"wordCount":"abc"}}', status: 422, text: err("invalid object: invalid integer property 'wordCount' on class 'Article': requires an integer, the given value is 'abc'") },
    { name: "int given 5.0", method: "POST", path: "/v1/objects", body: '{"class":"Article","properties":{"wordCount":5.0}}', status: 422, text: err("invalid object: invalid integer property 'wordCount' on class 'Article': requires an integer, the given value is '5.0'") },
    { name: "boolean given text", method: "POST", path: "/v1/objects", body: '{"class":"Article","properties":{"published":"yes"}}', status: 422, text: err("invalid object: invalid boolean property 'published' on class 'Article': not a bool, but string") },
    { name: "date not RFC 3339", method: "POST", path: "/v1/objects", body: '{"class":"Article","properties":{"createdAt":"2024-13-01"}}', status: 422, text: err("invalid object: invalid date property 'createdAt' on class 'Article': requires a string with a RFC3339 formatted date, but the given value is '2024-13-01'") },
    { name: "empty class", method: "POST", path: "/v1/objects", body: '{"class":"","properties":{}}', status: 422, text: err("invalid object: the given class is empty") },
    { name: "invalid class name under auto-schema", method: "POST", path: "/v1/objects", body: '{"class":"My-class"}', status: 500, text: err("invalid object: auto-schema: create collection: 'My-class' is not a valid class name") },
    { name: "id not a uuid", method: "POST", path: "/v1/objects", body: '{"class":"Note","id":"abc"}', status: 422, text: framework(601, 'id in body must be of type uuid: "abc"') },
    { name: "id already exists", method: "POST", path: "/v1/objects", body: JSON.stringify({ class: "Article", id: SEED.robotsArticle }), status: 422, text: err(`id '${SEED.robotsArticle}' already exists`) },
    { name: "multi-tenant class without tenant", method: "POST", path: "/v1/objects", body: '{"class":"Ticket","properties":{"subject":"x"}}', status: 422, text: err("put object: import into index ticket: determine shard: class Ticket has multi-tenancy enabled, but request was without tenant") },
  ]);

  it("stores an object of a multi-tenant class in its tenant", async () => {
    const a = await call(double(), "POST", "/v1/objects", { class: "Ticket", tenant: "globex", properties: { subject: "New" } });
    expect((a.json as { tenant: string }).tenant).toBe("globex");
    const list = (await call(double(), "GET", "/v1/objects?class=Ticket&tenant=globex")).json as { objects: unknown[] };
    expect(list.objects).toHaveLength(2);
  });
});

describe("merging and deleting objects", () => {
  const double = useDouble();
  const path = `/v1/objects/Article/${SEED.robotsArticle}`;

  it("merges one level deep: given keys replace, null deletes, others stay; 204 without a body", async () => {
    const before = (await call(double(), "GET", path)).json as Record<string, any>;
    const a = await call(double(), "PATCH", path, { class: "Ignored", id: MISSING, properties: { title: "New title", published: null } });
    expect([a.status, a.text, a.headers["content-type"]]).toEqual([204, "", undefined]);
    const after = (await call(double(), "GET", path)).json as Record<string, any>;
    expect(after.properties.title).toBe("New title");
    expect(after.properties.published).toBeUndefined();
    expect(after.properties.body).toBe(before.properties.body);
    expect(after.lastUpdateTimeUnix).toBeGreaterThan(before.lastUpdateTimeUnix);
    expect(after.creationTimeUnix).toBe(before.creationTimeUnix);
  });

  it("re-vectorises on merge", async () => {
    const vec = async () => ((await call(double(), "GET", `${path}?include=vector`)).json as { vector: number[] }).vector;
    const before = await vec();
    await call(double(), "PATCH", path, { properties: { title: "Pasta, bread and coffee", body: "Recipes for the kitchen" } });
    expect(await vec()).not.toEqual(before);
  });

  it("replaces an object with PUT and answers 200 with it", async () => {
    const a = await call(double(), "PUT", path, { properties: { title: "Only this" } });
    expect(a.status).toBe(200);
    expect((a.json as Record<string, any>).properties).toEqual({ title: "Only this" });
  });

  table(double, [
    { name: "PATCH of a missing object", method: "PATCH", path: `/v1/objects/Article/${MISSING}`, body: "{}", status: 404 },
    { name: "PATCH of a missing class", method: "PATCH", path: `/v1/objects/Nope/${SEED.robotsArticle}`, body: "{}", status: 404 },
    { name: "PATCH without a body", method: "PATCH", path, status: 400 },
    { name: "PATCH with a wrong type", method: "PATCH", path, body: '{"properties":{"title":5}}', status: 422, text: err("msg:bad request code:400 err:invalid text property 'title' on class 'Article': not a string, but json.Number") },
    { name: "PATCH of a bad uuid", method: "PATCH", path: "/v1/objects/Article/abc", body: "{}", status: 422, text: framework(601, 'id in path must be of type uuid: "abc"') },
    { name: "DELETE answers 204", method: "DELETE", path, status: 204 },
    { name: "DELETE of a missing object answers 204 too", method: "DELETE", path: `/v1/objects/Article/${MISSING}`, status: 204 },
    { name: "DELETE in a missing class", method: "DELETE", path: `/v1/objects/Nope/${MISSING}`, status: 500, text: err("could not delete object from vector repo: delete from non-existing index for Nope") },
    { name: "DELETE in a multi-tenant class without tenant", method: "DELETE", path: `/v1/objects/Ticket/${MISSING}`, status: 422, text: err('delete object from vector repo: delete from index "ticket": determine shard: class Ticket has multi-tenancy enabled, but request was without tenant') },
  ]);

  it("really deletes", async () => {
    await call(double(), "DELETE", path);
    expect((await call(double(), "GET", path)).status).toBe(404);
  });
});

describe("batch import", () => {
  const double = useDouble();

  it("answers 200 with one result per object in input order, successes and failures", async () => {
    const a = await call(double(), "POST", "/v1/batch/objects", {
      fields: ["ALL"],
      objects: [
        { class: "Note", properties: { text: "A" } },
        { class: "Note", properties: { priority: "x" } },
        { class: "", properties: {} },
        { class: "Ticket", properties: { subject: "s" } },
        { class: "Ticket", tenant: "acme", properties: { subject: "s" } },
      ],
    });
    expect(a.status).toBe(200);
    const results = a.json as Array<Record<string, any>>;
    expect(results.map((r) => r.result.status)).toEqual(["SUCCESS", "FAILED", "FAILED", "FAILED", "SUCCESS"]);
    expect(results.map((r) => r.result.errors?.error[0].message)).toEqual([
      undefined,
      "invalid integer property 'priority' on class 'Note': requires an integer, the given value is 'x'",
      "object has an empty class",
      "class Ticket has multi-tenancy enabled, but request was without tenant",
      undefined,
    ]);
    expect(Object.keys(results[0])).toEqual(["class", "creationTimeUnix", "id", "lastUpdateTimeUnix", "properties", "deprecations", "result"]);
    expect(results[0].deprecations).toBeNull();
    for (const r of results) expect(r.id).toMatch(/^[0-9a-f-]{36}$/);
    const notes = (await call(double(), "GET", "/v1/objects?class=Note&limit=100")).json as { objects: unknown[] };
    expect(notes.objects).toHaveLength(6);
  });

  it("replaces an object whose id exists (batch is an upsert)", async () => {
    const a = await call(double(), "POST", "/v1/batch/objects", { objects: [{ class: "Article", id: SEED.robotsArticle, properties: { title: "Replaced" } }] });
    expect((a.json as Array<Record<string, any>>)[0].result).toEqual({ status: "SUCCESS" });
    const o = (await call(double(), "GET", `/v1/objects/Article/${SEED.robotsArticle}`)).json as Record<string, any>;
    expect(o.properties).toEqual({ title: "Replaced" });
  });

  table(double, [
    { name: "empty list", method: "POST", path: "/v1/batch/objects", body: '{"objects":[]}', status: 422, text: err("invalid param 'objects': cannot be empty, need at least one object for batching") },
    { name: "objects missing", method: "POST", path: "/v1/batch/objects", body: "{}", status: 422, text: err("invalid param 'objects': cannot be empty, need at least one object for batching") },
    { name: "array at top level", method: "POST", path: "/v1/batch/objects", body: "[]", status: 400, text: framework(400, `parsing body body from "" failed, because json: cannot unmarshal array into Go value of type batch.BatchObjectsCreateBody`) },
    { name: "an id that is not a uuid", method: "POST", path: "/v1/batch/objects", body: '{"objects":[{"class":"Note"},{"id":"x"}]}', status: 422, text: framework(601, 'body.objects.1.id in body must be of type uuid: "x"') },
    { name: "unknown fields value", method: "POST", path: "/v1/batch/objects", body: '{"fields":["NOPE"],"objects":[{}]}', status: 422, text: framework(606, "fields.0 in body should be one of [ALL class schema id creationTimeUnix]") },
  ]);
});

describe("meta and probes", () => {
  const double = useDouble();

  it("describes the instance with its modules", async () => {
    const meta = (await call(double(), "GET", "/v1/meta")).json as Record<string, any>;
    expect(meta.version).toMatch(/^1\.\d+\.\d+$/);
    expect(Object.keys(meta.modules)).toContain("text2vec-transformers");
    expect(meta.hostname).toBe("http://[::]:8080");
  });

  it("reports nodes with object counts when verbose", async () => {
    const nodes = (await call(double(), "GET", "/v1/nodes?output=verbose")).json as { nodes: Array<Record<string, any>> };
    expect(nodes.nodes[0].status).toBe("HEALTHY");
    // 31 objects in the common seed, 8 in the named-vector classes and 60 in one tenant of Ticket.
    expect(nodes.nodes[0].stats.objectCount).toBe(99);
  });
});

describe("authentication", () => {
  describe("with an API key", () => {
    const double = useDouble({ apiKey: "secret-key" });

    it("accepts the Bearer key and refuses everything else with Weaviate's bodies", async () => {
      expect((await call(double(), "GET", "/v1/schema", undefined, { Authorization: "Bearer secret-key" })).status).toBe(200);
      const none = await call(double(), "GET", "/v1/schema");
      expect([none.status, none.text]).toEqual([401, '{"code":401,"message": "anonymous access not enabled. Please authenticate through one of the available methods: [API-keys]" }']);
      expect(none.headers["content-type"]).toBe("text/plain; charset=utf-8");
      const wrong = await call(double(), "GET", "/v1/schema", undefined, { Authorization: "Bearer nope" });
      expect([wrong.status, wrong.text]).toEqual([401, framework(401, "unauthorized: invalid api key") + "\n"]);
      // The Weaviate-specific header is not an authentication header.
      expect((await call(double(), "GET", "/v1/schema", undefined, { "X-Weaviate-Api-Key": "secret-key" })).status).toBe(401);
    });

    it("checks the route before the key, and leaves the probes open", async () => {
      expect((await call(double(), "GET", "/v1/nothing")).status).toBe(404);
      expect((await call(double(), "GET", "/v1/.well-known/ready")).status).toBe(200);
      expect((await call(double(), "GET", "/v1/meta")).status).toBe(401);
    });
  });

  describe("without authentication", () => {
    const double = useDouble();

    it("refuses a request that carries a Bearer header, as an anonymous server does", async () => {
      const a = await call(double(), "GET", "/v1/schema", undefined, { Authorization: "Bearer anything" });
      expect([a.status, a.text]).toEqual([
        401,
        framework(401, "no authentication scheme is configured (API Key or OIDC), but an 'Authorization' header was provided. Please configure an auth scheme or remove the header for anonymous access") + "\n",
      ]);
      expect((await call(double(), "GET", "/v1/schema")).status).toBe(200);
    });
  });
});

describe("references and validation", () => {
  const double = useDouble();
  const AUTHOR = "56affa3b-ea4d-54d4-917f-dd6e3d8da994";
  const refsOf = async () => ((await call(double(), "GET", `/v1/objects/Author/${AUTHOR}`)).json as { properties: { articles: Array<{ beacon: string }> } }).properties.articles.map((r) => r.beacon);

  it("adds, replaces and deletes one reference, completing a class-less beacon", async () => {
    const before = await refsOf();
    const added = await call(double(), "POST", `/v1/objects/Author/${AUTHOR}/references/articles`, { beacon: `weaviate://localhost/${SEED.rocketsArticle}` });
    expect([added.status, added.text]).toEqual([200, ""]);
    expect(await refsOf()).toEqual([...before, `weaviate://localhost/Article/${SEED.rocketsArticle}`]);
    await call(double(), "DELETE", `/v1/objects/Author/${AUTHOR}/references/articles`, { beacon: `weaviate://localhost/Article/${SEED.rocketsArticle}` });
    expect(await refsOf()).toEqual(before);
    await call(double(), "PUT", `/v1/objects/Author/${AUTHOR}/references/articles`, [{ beacon: `weaviate://localhost/Article/${SEED.robotsArticle}` }]);
    expect(await refsOf()).toEqual([`weaviate://localhost/Article/${SEED.robotsArticle}`]);
  });

  it("imports a reference batch with one result per reference", async () => {
    const a = await call(double(), "POST", "/v1/batch/references", [
      { from: `weaviate://localhost/Author/${AUTHOR}/articles`, to: `weaviate://localhost/Article/${SEED.rocketsArticle}` },
      { from: `weaviate://localhost/Author/${MISSING}/articles`, to: `weaviate://localhost/Article/${SEED.rocketsArticle}` },
      { from: "nonsense", to: "x" },
    ]);
    expect((a.json as Array<{ result: { status: string } }>).map((r) => r.result.status)).toEqual(["SUCCESS", "FAILED", "FAILED"]);
    expect(await refsOf()).toContain(`weaviate://localhost/Article/${SEED.rocketsArticle}`);
  });

  table(double, [
    { name: "reference on a missing object", method: "POST", path: `/v1/objects/Author/${MISSING}/references/articles`, body: JSON.stringify({ beacon: `weaviate://localhost/Article/${SEED.robotsArticle}` }), status: 404 },
    { name: "reference on a plain property", method: "POST", path: `/v1/objects/Author/${AUTHOR}/references/name`, body: JSON.stringify({ beacon: `weaviate://localhost/Article/${SEED.robotsArticle}` }), status: 422, text: err("property 'name' of class 'Author' is not a reference property") },
    { name: "validating a good object", method: "POST", path: "/v1/objects/validate", body: '{"class":"Note","properties":{"text":"x"}}', status: 200 },
    { name: "validating a wrong type", method: "POST", path: "/v1/objects/validate", body: '{"class":"Note","properties":{"pinned":"x"}}', status: 422, text: err("invalid object: invalid boolean property 'pinned' on class 'Note': not a bool, but string") },
    { name: "validating an unknown property (no auto-schema)", method: "POST", path: "/v1/objects/validate", body: '{"class":"Note","properties":{"colour":"x"}}', status: 422, text: err("invalid object: no such prop with name 'colour' found in class 'Note' in the schema. Check your schema files for which properties in this class are available") },
  ]);
});
