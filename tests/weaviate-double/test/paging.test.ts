// Counting and paging as real servers do it: default page sizes per route, the cursor and what it takes
// along, the QUERY_MAXIMUM_RESULTS refusals, and the sort order a current server forgives.

import { describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../src/index.js";
import { call, data, gql, gqlError, useDouble } from "./helpers.js";

const err = (message: string) => ({ error: [{ message }] });
const cursor = (m: string) => err(`msg:cursor api: invalid 'after' parameter code:400 err:${m}`);
const MAX = (offset: number, limit: number) =>
  `query maximum results exceeded: the total limit calculated from the provided offset '${offset}' and limit '${limit}' exceeds the configured value for QUERY_MAXIMUM_RESULTS '10000'. If you've supplied a negative offset or limit, this may be an underflow error`;

const double = useDouble({ restSearch: "on" });

describe("default page sizes", () => {
  it("REST listing and REST Search take 10, GraphQL Get 100", async () => {
    // Article holds 12 objects.
    expect(((await call(double(), "GET", "/v1/objects?class=Article")).json as { objects: unknown[] }).objects).toHaveLength(10);
    const found = (await call(double(), "POST", "/v1/search/Article/near-text", { query: ["article"] })).json as { results: unknown[] };
    expect(found.results).toHaveLength(10);
    expect(data(await gql(double(), "{ Get { Article { title } } }")).Get.Article).toHaveLength(12);
    expect(data(await gql(double(), '{ Get { Ticket(tenant: "umbrella") { subject } } }')).Get.Ticket).toHaveLength(60);
  });
});

describe("cursor and limits on GET /v1/objects", () => {
  const list = (query: string) => call(double(), "GET", `/v1/objects?${query}`);
  it.each([
    ["offset 0 with a cursor", "class=Article&limit=5&after=&offset=0", 200, undefined],
    ["an offset with a cursor", "class=Article&limit=5&after=&offset=1", 422, cursor("offset cannot be set with after and limit parameters")],
    ["sort with a cursor", "class=Article&limit=5&after=&sort=title", 422, cursor("sort cannot be set with after and limit parameters")],
    ["a cursor without limit", "class=Article&after=", 422, cursor("limit parameter must be set")],
    ["a cursor without class", "limit=5&after=", 500, err("list objects: after parameter not allowed, cursor must be specific to one class, set class query param")],
    ["offset and limit past the maximum, with class", "class=Article&offset=9995&limit=10", 422, err(`msg:offset or limit code:400 err:${MAX(9995, 10)}`)],
    ["offset and limit past the maximum, without class", "offset=9995&limit=10", 500, err(`list objects: ${MAX(9995, 10)}`)],
    ["offset and limit exactly at the maximum", "class=Article&offset=9990&limit=10", 200, undefined],
  ])("%s answers %i", async (_name, query, status, body) => {
    const a = await list(query);
    expect(a.status, a.text).toBe(status);
    if (body) expect(a.json).toEqual(body);
  });

  it("a cursor page equals the same page by offset", async () => {
    const byOffset = (await list("class=Article&limit=4&offset=4")).json as { objects: Array<{ id: string }> };
    const first = (await list("class=Article&limit=4&after=")).json as { objects: Array<{ id: string }> };
    const second = (await list(`class=Article&limit=4&after=${first.objects[3].id}&offset=0`)).json as { objects: Array<{ id: string }> };
    expect(second.objects.map((o) => o.id)).toEqual(byOffset.objects.map((o) => o.id));
  });

  it("a cursor walk sees inserts, deletes and updates made between its pages", async () => {
    const ids = (a: { json: unknown }) => ((a.json as { objects: Array<{ id: string }> }).objects ?? []).map((o) => o.id);
    const known = new Set(ids(await list("class=Article&limit=100")));
    // Ids spread over the whole UUID range, so that inserts land before, inside and after the pages left;
    // the deletes and updates come first, while the page just read left the order intact.
    const fresh = [..."0123456789abcdef"].map((h) => `${h.repeat(8)}-0000-4000-8000-000000000000`);
    let after = "";
    for (let step = 0; step < 20; step++) {
      const expected = [...known].sort().filter((id) => id > after).slice(0, 3);
      const page = await list(`class=Article&limit=3&after=${after}`);
      expect(ids(page), `page ${step}`).toEqual(expected);
      const viaGraphql = data(await gql(double(), `{ Get { Article(limit: 3, after: "${after}") { title _additional { id } } } }`)).Get.Article;
      expect(viaGraphql.map((o: { _additional: { id: string } }) => o._additional.id)).toEqual(expected);
      if (!expected.length) return;
      after = expected[expected.length - 1];
      const next = [...known].sort().filter((id) => id > after);
      if (next[0]) {
        expect((await call(double(), "DELETE", `/v1/objects/Article/${next[0]}`)).status).toBe(204);
        known.delete(next[0]);
      }
      if (next[1]) {
        const put = await call(double(), "PUT", `/v1/objects/Article/${next[1]}`, { class: "Article", id: next[1], properties: { title: `changed ${step}` } });
        expect(put.status, put.text).toBe(200);
        const seen = data(await gql(double(), `{ Get { Article(limit: 1, after: "${after}") { title } } }`)).Get.Article;
        expect(seen).toEqual([{ title: `changed ${step}` }]);
      }
      for (const id of fresh.splice(0, 2)) {
        expect((await call(double(), "POST", "/v1/objects", { class: "Article", id, properties: { title: `new ${id}` } })).status).toBe(200);
        known.add(id);
      }
    }
    throw new Error("the walk did not end");
  });

  it("GraphQL refuses a page past the maximum with the explorer's words", async () => {
    expect(gqlError(await gql(double(), "{ Get { Article(offset: 9995, limit: 10) { title } } }"))).toBe(
      `explorer: list class: search: invalid pagination params: ${MAX(9995, 10)}`,
    );
  });
});

describe("sort order", () => {
  it.each([
    ["1.39", 200],
    ["1.28", 422],
  ] as const)("an order other than asc or desc on %s answers %i", async (profile, status) => {
    const d = await startWeaviateDouble({ port: 0, profile });
    try {
      const odd = await call(d, "GET", "/v1/objects?class=Article&sort=title&order=sideways&limit=12");
      expect(odd.status).toBe(status);
      if (status === 200) {
        const asc = await call(d, "GET", "/v1/objects?class=Article&sort=title&order=asc&limit=12");
        expect(odd.json).toEqual(asc.json);
      }
    } finally {
      await d.close();
    }
  });
});
