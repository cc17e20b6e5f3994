// Bad input never takes the double down or reaches an internal error: garbage, huge and hostile bodies,
// odd names, aborted uploads, many requests at once.

import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { connect } from "node:net";
import { MAX_BODY_BYTES } from "../src/http/server.js";
import { Answer, call, data, gql, useDouble } from "./helpers.js";

const INTERNAL = "weaviate-double internal error";
/** Generous bounds for the property runs on a busy machine; they only stop a hang. */
const FUZZ_MS = 120000;

function sane(a: Answer): void {
  expect(a.status).toBeGreaterThanOrEqual(200);
  expect(a.status).toBeLessThan(600);
  expect(a.text).not.toContain(INTERNAL);
}

const ROUTES: Array<[string, string]> = [
  ["POST", "/v1/schema"],
  ["PUT", "/v1/schema/Article"],
  ["POST", "/v1/schema/Article/properties"],
  ["POST", "/v1/schema/Ticket/tenants"],
  ["DELETE", "/v1/schema/Ticket/tenants"],
  ["POST", "/v1/objects"],
  ["PATCH", "/v1/objects/Article/021be312-e429-5a51-bd65-f513eecbb2c8"],
  ["PUT", "/v1/objects/Article/021be312-e429-5a51-bd65-f513eecbb2c8"],
  ["POST", "/v1/batch/objects"],
  ["POST", "/v1/graphql"],
];

describe("garbage in", () => {
  const double = useDouble();

  it("answers random bodies on every write route without an internal error", async () => {
    await fc.assert(
      fc.asyncProperty(fc.constantFrom(...ROUTES), fc.oneof(fc.string(), fc.json(), fc.uint8Array({ maxLength: 200 }).map((b) => Buffer.from(b))), async ([method, path], body) => {
        sane(await call(double(), method, path, typeof body === "string" ? body : body, { "Content-Type": "application/json" }));
      }),
      { numRuns: 150 },
    );
    expect((await call(double(), "GET", "/v1/meta")).status).toBe(200);
  }, FUZZ_MS);

  it("answers random JSON shaped like the real bodies without an internal error", async () => {
    const anyValue = fc.oneof(fc.jsonValue(), fc.constant(null), fc.string(), fc.integer(), fc.array(fc.jsonValue()));
    const classBody = fc.record({ class: anyValue, properties: fc.oneof(anyValue, fc.array(fc.record({ name: anyValue, dataType: anyValue, nestedProperties: anyValue, tokenization: anyValue }))), vectorizer: anyValue, vectorIndexConfig: anyValue, multiTenancyConfig: anyValue }, { requiredKeys: [] });
    const objectBody = fc.record({ class: fc.oneof(fc.constantFrom("Article", "Note", "Author", "Ticket", "Product", "Gizmo"), anyValue), properties: fc.oneof(anyValue, fc.dictionary(fc.constantFrom("title", "wordCount", "published", "createdAt", "tags", "author", "address", "socials", "text", "x"), anyValue)), tenant: anyValue, vector: anyValue, vectors: anyValue, id: anyValue }, { requiredKeys: [] });
    await fc.assert(
      fc.asyncProperty(classBody, objectBody, async (cls, obj) => {
        sane(await call(double(), "POST", "/v1/schema", cls));
        sane(await call(double(), "POST", "/v1/objects", obj));
        sane(await call(double(), "POST", "/v1/batch/objects", { objects: [obj, obj] }));
        sane(await call(double(), "PATCH", "/v1/objects/Author/56affa3b-ea4d-54d4-917f-dd6e3d8da994", obj));
      }),
      { numRuns: 100 },
    );
  }, FUZZ_MS);

  it("takes a patch that removes a property with an empty name", async () => {
    // Found by the property run above: the empty name had no first letter to lower.
    sane(await call(double(), "PATCH", "/v1/objects/Author/56affa3b-ea4d-54d4-917f-dd6e3d8da994", { properties: { "": null } }));
  });

  it("answers random GraphQL documents and arguments without an internal error", async () => {
    const fragments = ["{", "}", "(", ")", "Get", "Aggregate", "Article", "Note", "Author", "Ticket", "title", "_additional", "id", "distance", "meta", "count", "articles", "... on Article", "...F", "fragment F on Article", "limit:", "1", "-1", "2.5", '"x"', "bm25:", "hybrid:", "nearText:", "nearVector:", "where:", "sort:", "query:", "concepts:", "[", "]", "operator:", "Equal", "path:", "valueText:", "$v", "@skip(if: true)", "__typename", "alias:", "tenant:", "alpha:", "vector:", "certainty:", "null", "true"];
    await fc.assert(
      fc.asyncProperty(fc.array(fc.constantFrom(...fragments), { maxLength: 40 }), fc.option(fc.jsonValue()), async (tokens, vars) => {
        sane(await call(double(), "POST", "/v1/graphql", { query: tokens.join(" "), ...(vars === null ? {} : { variables: { v: vars } }) }));
      }),
      { numRuns: 300 },
    );
  }, FUZZ_MS);

  it("refuses hostile nesting cleanly", async () => {
    const deepJson = "[".repeat(20000) + "]".repeat(20000);
    const a = await call(double(), "POST", "/v1/objects", `{"class":"Note","properties":{"x":${deepJson}}}`, { "Content-Type": "application/json" });
    expect([a.status, a.json]).toEqual([400, { code: 400, message: 'parsing body body from "" failed, because exceeded max depth' }]);
    const deepProps = `{"class":"Note","properties":{"x":${'{"a":'.repeat(500)}1${"}".repeat(500)}}}`;
    const b = await call(double(), "POST", "/v1/objects", deepProps, { "Content-Type": "application/json" });
    expect(b.status).toBe(422);
    sane(b);
    const deepQuery = "{ Get { Article(where: " + "{operator: And, operands: [".repeat(3000) + "]}".repeat(3000) + ") { title } } }";
    const c = await gql(double(), deepQuery);
    expect(c.status).toBe(200);
    expect((c.json as { errors: Array<{ message: string }> }).errors[0].message).toContain("Maximum nesting depth exceeded.");
  });

  it("takes invalid UTF-8 in strings like Go (replacement characters)", async () => {
    const body = Buffer.concat([Buffer.from('{"class":"Note","properties":{"text":"a'), Buffer.from([0xff, 0xfe]), Buffer.from('b"}}')]);
    const a = await call(double(), "POST", "/v1/objects", body, { "Content-Type": "application/json" });
    expect((a.json as { properties: { text: string } }).properties.text).toBe("a\ufffd\ufffdb");
  });
});

describe("odd but valid names", () => {
  const double = useDouble();

  it("stores and queries properties named like Object members", async () => {
    const created = await call(double(), "POST", "/v1/objects", { class: "Odd", properties: { constructor: "c", toString: "t", __proto__x: 1 } });
    expect(created.status).toBe(200);
    const raw = '{"class":"Odd","properties":{"__proto__":{"polluted":true},"hasOwnProperty":"h"}}';
    const second = await call(double(), "POST", "/v1/objects", raw, { "Content-Type": "application/json" });
    expect(second.status).toBe(200);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    const list = (await call(double(), "GET", "/v1/objects?class=Odd")).json as { objects: Array<{ properties: Record<string, unknown> }> };
    const props = list.objects.map((o) => o.properties);
    expect(props).toContainEqual({ constructor: "c", toString: "t", __proto__x: 1 });
    expect(props.find((p) => (p as Record<string, unknown>)["hasOwnProperty"] === "h")).toBeDefined();
    const q = await gql(double(), "{ Get { Odd { constructor toString __proto__: toString valueOf: constructor } } }");
    const rows = (JSON.parse(q.text) as { data: { Get: { Odd: object[] } } }).data.Get.Odd.map((o) => JSON.stringify(o));
    expect(rows.sort()).toEqual(['{"__proto__":"t","constructor":"c","toString":"t","valueOf":"c"}', '{"__proto__":null,"constructor":null,"toString":null,"valueOf":null}']);
  });

  it("refuses a GraphQL field or argument named after an Object member", async () => {
    const a = await gql(double(), '{ Get { Article(constructor: 1, bm25: {constructor: "x", query: "robots"}) { hasOwnProperty } } }');
    const messages = (a.json as { errors: Array<{ message: string }> }).errors.map((e) => e.message);
    expect(messages[0]).toBe('Unknown argument "constructor" on field "Article" of type "GetObjectsObj".');
    expect(messages[1]).toContain('In field "constructor": Unknown field.');
    expect(messages[2]).toBe('Cannot query field "hasOwnProperty" on type "Article".');
  });

  it("refuses a tenant status named after an Object member", async () => {
    const a = await call(double(), "POST", "/v1/schema/Ticket/tenants", [{ name: "t1", activityStatus: "constructor" }]);
    expect(a.status).toBe(422);
  });
});

describe("size and load", () => {
  const double = useDouble();

  it("refuses a body above the limit with 413 and keeps serving", async () => {
    const a = await call(double(), "POST", "/v1/batch/objects", Buffer.alloc(MAX_BODY_BYTES + 1, 0x20), { "Content-Type": "application/json" });
    expect(a.status).toBe(413);
    expect((await call(double(), "GET", "/v1/meta")).status).toBe(200);
  });

  it("imports a large batch and lists it", async () => {
    const objects = Array.from({ length: 2000 }, (_, i) => ({ class: "Bulk", properties: { n: i, label: `item ${i} ${"x".repeat(200)}` } }));
    const a = await call(double(), "POST", "/v1/batch/objects", { objects });
    expect(a.status).toBe(200);
    expect((a.json as Array<{ result: { status: string } }>).every((r) => r.result.status === "SUCCESS")).toBe(true);
    const count = data(await gql(double(), "{ Aggregate { Bulk { meta { count } } } }"));
    expect(count.Aggregate.Bulk[0].meta.count).toBe(2000);
  });

  it("survives a client that disconnects in the middle of a body and serves many requests at once", async () => {
    await new Promise<void>((resolve) => {
      const s = connect(double().port, "127.0.0.1", () => {
        s.write("POST /v1/objects HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"class\":");
        setTimeout(() => {
          s.destroy();
          resolve();
        }, 50);
      });
      s.on("error", () => resolve());
    });
    const answers = await Promise.all(Array.from({ length: 40 }, (_, i) => (i % 2 ? call(double(), "GET", "/v1/schema") : gql(double(), '{ Get { Article(bm25: {query: "robots"}) { title } } }'))));
    for (const a of answers) expect(a.status).toBe(200);
  });

  it("answers a request that is not HTTP with 400 and keeps serving", async () => {
    const reply = await new Promise<string>((resolve) => {
      let text = "";
      const s = connect(double().port, "127.0.0.1", () => s.write("\x00\x01GARBAGE\r\n\r\n"));
      s.on("data", (d) => (text += d));
      s.on("close", () => resolve(text));
      s.on("error", () => resolve(text));
    });
    expect(reply).toMatch(/^HTTP\/1\.1 400 Bad Request/);
    expect((await call(double(), "GET", "/v1/meta")).status).toBe(200);
  });
});
