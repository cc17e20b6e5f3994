// Multi-tenancy as 1.39 answers it: the tenant routes with their status names, and the exact refusal of
// every data route for a missing, unwanted, unknown or inactive tenant.

import { describe, expect, it } from "vitest";
import { call, data, gql, gqlError, useDouble } from "./helpers.js";

const err = (message: string) => ({ error: [{ message }] });
const MISSING = "00000000-0000-4000-8000-000000000000";
const double = useDouble({ restSearch: "on" });

describe("tenant routes", () => {
  const tenants = (body?: unknown, method = "GET") => call(double(), method, "/v1/schema/Ticket/tenants", body);

  it("lists and reads tenants with the internal status names", async () => {
    expect((await tenants()).json).toEqual([
      { activityStatus: "HOT", name: "acme" },
      { activityStatus: "HOT", name: "globex" },
      { activityStatus: "COLD", name: "initech" },
      { activityStatus: "HOT", name: "umbrella" },
    ]);
    expect((await call(double(), "GET", "/v1/schema/Ticket/tenants/initech")).json).toEqual({ activityStatus: "COLD", name: "initech" });
    const unknown = await call(double(), "GET", "/v1/schema/Ticket/tenants/nobody");
    expect([unknown.status, unknown.text]).toEqual([404, ""]);
  });

  it.each([
    ["a class without multi-tenancy", "/v1/schema/Note/tenants", 'failed to execute query: could not get tenants: could not get tenants: multi-tenancy is not enabled for class "Note"'],
    ["an unknown class", "/v1/schema/Nope/tenants", "failed to execute query: could not get tenants: could not get tenants: class not found"],
  ])("refuses the list of %s", async (_name, path, message) => {
    const a = await call(double(), "GET", path);
    expect([a.status, a.json]).toEqual([422, err(message)]);
  });

  it("creates tenants, echoing the body with the status names rewritten and a missing status left out", async () => {
    const a = await tenants([{ name: "t1", activityStatus: "ACTIVE" }, { name: "t2", activityStatus: "INACTIVE" }, { name: "t3" }], "POST");
    expect([a.status, a.json]).toEqual([200, [{ activityStatus: "HOT", name: "t1" }, { activityStatus: "COLD", name: "t2" }, { name: "t3" }]]);
    expect((await call(double(), "GET", "/v1/schema/Ticket/tenants/t3")).json).toEqual({ activityStatus: "HOT", name: "t3" });
  });

  it("offloads and loads back: the update answers the move, a read the state reached", async () => {
    const off = await tenants([{ name: "initech", activityStatus: "OFFLOADED" }], "PUT");
    expect(off.json).toEqual([{ activityStatus: "FREEZING", name: "initech" }]);
    expect((await call(double(), "GET", "/v1/schema/Ticket/tenants/initech")).json).toEqual({ activityStatus: "FROZEN", name: "initech" });
    const back = await tenants([{ name: "initech", activityStatus: "ACTIVE" }], "PUT");
    expect(back.json).toEqual([{ activityStatus: "UNFREEZING", name: "initech" }]);
    expect((await call(double(), "GET", "/v1/schema/Ticket/tenants/initech")).json).toEqual({ activityStatus: "HOT", name: "initech" });
    expect((await tenants([{ name: "acme", activityStatus: "INACTIVE" }], "PUT")).json).toEqual([{ activityStatus: "COLD", name: "acme" }]);
  });

  const many = Array.from({ length: 101 }, (_, i) => ({ name: `t${i}`, activityStatus: "HOT" }));
  it.each([
    ["an offloaded tenant on create", "POST", [{ name: "t1", activityStatus: "OFFLOADED" }], `invalid activity status 'FROZEN' for tenant "t1"`],
    [
      "a status outside the model's list",
      "PUT",
      [{ name: "acme", activityStatus: "WARM" }],
      { code: 606, message: "activityStatus in body should be one of [ACTIVE INACTIVE OFFLOADED OFFLOADING ONLOADING HOT COLD FROZEN FREEZING UNFREEZING]" },
    ],
    [
      "a bad name",
      "POST",
      [{ name: "ok" }, { name: "a b" }],
      "tenant name at index 1:  'a b' is not a valid tenant name. should only contain alphanumeric characters (a-z, A-Z, 0-9), underscore (_), and hyphen (-), with a length between 1 and 64 characters",
    ],
    ["more than 100 tenants in one update", "PUT", many, "maximum number of tenants allowed to be updated simultaneously is 100. Please reduce the number of tenants in your request and try again"],
  ] as Array<[string, string, unknown[], string | object]>)("refuses %s with 422 and changes nothing", async (_name, method, body, message) => {
    const before = (await tenants()).json;
    const a = await tenants(body, method);
    expect([a.status, a.json]).toEqual([422, typeof message === "string" ? err(message) : message]);
    expect((await tenants()).json).toEqual(before);
  });
});

// A: the class needs a tenant; B: the class takes none; N: the tenant does not exist; I: it is not active.
const CASES = {
  A: { className: "Ticket", tenant: undefined, text: "class Ticket has multi-tenancy enabled, but request was without tenant" },
  B: { className: "Note", tenant: "acme", text: "class Note has multi-tenancy disabled, but request was with tenant" },
  N: { className: "Ticket", tenant: "nobody", text: 'tenant not found: "nobody"' },
  I: { className: "Ticket", tenant: "initech", text: "tenant not active: 'initech'" },
} as const;
type Case = (typeof CASES)[keyof typeof CASES];

const q = (c: Case) => (c.tenant ? `&tenant=${c.tenant}` : "");
const arg = (c: Case) => (c.tenant ? `tenant: "${c.tenant}", ` : "");
const idx = (c: Case) => c.className.toLowerCase();

describe.each(Object.entries(CASES))("tenant refusal %s on every data route", (key, c) => {
  it.each([
    ["GET list", () => call(double(), "GET", `/v1/objects?class=${c.className}${q(c)}`), 422, `msg:search index ${idx(c)} code:422 err:${c.text}`],
    ["GET one", () => call(double(), "GET", `/v1/objects/${c.className}/${MISSING}?x=1${q(c)}`), 422, `repo: object by id: search index ${idx(c)}: determine shard: ${c.text}`],
    [
      "PATCH",
      () => call(double(), "PATCH", `/v1/objects/${c.className}/${MISSING}`, { class: c.className, properties: {}, tenant: c.tenant }),
      422,
      `msg:repo.object code:422 err:search index ${idx(c)}: determine shard: ${c.text}`,
    ],
    ["DELETE", () => call(double(), "DELETE", `/v1/objects/${c.className}/${MISSING}?x=1${q(c)}`), 422, `delete object from vector repo: delete from index "${idx(c)}": determine shard: ${c.text}`],
    ["POST without id", () => call(double(), "POST", "/v1/objects", { class: c.className, properties: {}, tenant: c.tenant }), 422, `put object: import into index ${idx(c)}: determine shard: ${c.text}`],
    [
      "POST with id",
      () => call(double(), "POST", "/v1/objects", { class: c.className, id: MISSING, properties: {}, tenant: c.tenant }),
      422,
      key === "N" ? `put object: import into index ${idx(c)}: determine shard: ${c.text}` : `determine shard: ${c.text}`,
    ],
  ])("%s", async (_name, send, status, message) => {
    const a = await send();
    expect([a.status, a.json]).toEqual([status, err(message)]);
  });

  it("batch: 200 with the bare text per object", async () => {
    const a = (await call(double(), "POST", "/v1/batch/objects", { objects: [{ class: c.className, properties: {}, tenant: c.tenant }] })).json as Array<{ result: unknown }>;
    expect(a[0].result).toEqual({ errors: { error: [{ message: c.text }] }, status: "FAILED" });
  });

  it.each([
    ["Get", `{ Get { ${c.className}(${arg(c)}limit: 1) { _additional { id } } } }`, `explorer: list class: search: object search at index ${idx(c)}: ${c.text}`],
    ["Get bm25", `{ Get { ${c.className}(${arg(c)}bm25: {query: "x"}) { _additional { id } } } }`, `explorer: get class: vector search: object search at index ${idx(c)}: ${c.text}`],
    ["Get nearVector", `{ Get { ${c.className}(${arg(c)}nearVector: {vector: [1, 0, 0]}) { _additional { id } } } }`, `explorer: get class: vector search: object vector search at index ${idx(c)}: ${c.text}`],
    ["Aggregate", `{ Aggregate { ${c.className}(${arg(c)}) { meta { count } } } }`.replace("()", ""), c.text],
  ])("GraphQL %s", async (_name, query, message) => {
    // The tenant argument exists only on multi-tenant classes.
    const expected = key === "B" ? `Unknown argument "tenant" on field "Note" of type "${query.includes("Aggregate") ? "AggregateObjectsObj" : "GetObjectsObj"}".` : message;
    expect(gqlError(await gql(double(), query))).toBe(expected);
  });

  it.each([
    ["bm25", { query: "x" }, "object search"],
    ["near-text", { query: ["x"] }, "object vector search"],
  ])("REST Search %s", async (type, body, road) => {
    const a = await call(double(), "POST", `/v1/search/${c.className}/${type}`, { ...body, tenant: c.tenant });
    expect([a.status, a.json]).toEqual([key === "N" ? 404 : 422, err(`explorer: get class: vector search: ${road} at index ${idx(c)}: ${c.text}`)]);
  });

  it("REST count", async () => {
    const a = await call(double(), "POST", `/v1/aggregate/${c.className}`, { tenant: c.tenant });
    expect([a.status, a.json]).toEqual([key === "N" ? 404 : 422, err(c.text)]);
  });
});

describe("listing without class", () => {
  it("takes the tenant's classes only and refuses an inactive tenant with 500", async () => {
    const a = (await call(double(), "GET", "/v1/objects?tenant=acme&limit=100")).json as { objects: Array<{ class: string; tenant?: string }> };
    expect(new Set(a.objects.map((o) => `${o.class}/${o.tenant ?? "-"}`))).toEqual(new Set(["Ticket/-"]));
    const b = await call(double(), "GET", "/v1/objects?tenant=initech");
    expect([b.status, b.json]).toEqual([500, err("list objects: search index ticket: tenant not active: 'initech'")]);
  });
});

describe("counting and paging in one tenant", () => {
  it("counts the 60 objects of a tenant through GraphQL and REST, and pages them by cursor in three pages of 20", async () => {
    expect(data(await gql(double(), '{ Aggregate { Ticket(tenant: "umbrella") { meta { count } } } }')).Aggregate.Ticket).toEqual([{ meta: { count: 60 } }]);
    expect((await call(double(), "POST", "/v1/aggregate/Ticket", { tenant: "umbrella" })).json).toMatchObject({ count: 60 });
    const seen: string[] = [];
    let after = "";
    for (let page = 0; page < 4; page++) {
      const a = (await call(double(), "GET", `/v1/objects?class=Ticket&tenant=umbrella&limit=20&after=${after}`)).json as { objects: Array<{ id: string }> };
      expect(a.objects.length).toBe(page < 3 ? 20 : 0);
      seen.push(...a.objects.map((o) => o.id));
      after = seen[seen.length - 1];
    }
    expect(new Set(seen).size).toBe(60);
  });
});
