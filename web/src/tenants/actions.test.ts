import { describe, expect, it } from "vitest";
import type { ClassRecord, SchemaDocument } from "../types";
import { createTestWorkbench, jsonResponse, type Answer, withAreas, type AreaValues } from "../actions/testing";

const TICKET: ClassRecord = {
  class: "Ticket",
  vectorizer: "text2vec-openai",
  multiTenancyConfig: { enabled: true },
  properties: [{ name: "title", dataType: ["text"] }],
};
const NOTE: ClassRecord = { class: "Note", properties: [{ name: "body", dataType: ["text"] }] };
const SCHEMA: SchemaDocument = { classes: [TICKET, NOTE] };
const LISTING = [
  { name: "initech", activityStatus: "COLD" },
  { name: "Globex", activityStatus: "HOT" },
  { name: "acme", activityStatus: "HOT" },
];
const TENANTS = [
  { name: "acme", state: "ACTIVE" },
  { name: "Globex", state: "ACTIVE" },
  { name: "initech", state: "INACTIVE" },
];
const ID = "aaaaaaaa-0000-4000-8000-000000000001";
const OBJECT = { id: ID, class: "Ticket", properties: { title: "t" } };

function bench(answers: Answer[], initial: AreaValues = {}) {
  return createTestWorkbench(withAreas({ connection: { endpointInput: "http://127.0.0.1:9" } }, initial), answers);
}

// Connected to SCHEMA with Ticket current and acme chosen.
const chosen = (answers: Answer[], more: AreaValues = {}) =>
  bench(answers, withAreas({ schema: { schema: SCHEMA, selectedClassName: "Ticket" }, tenants: { tenants: TENANTS, tenant: "acme" } }, more));

// Lets the tenant request started by connect or a class choice settle.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("loading the tenants of the class that becomes current", () => {
  it("lists them after connect, sorted, and chooses the first active one", async () => {
    const w = bench([jsonResponse(TICKET), jsonResponse(LISTING)], { connection: { targetClass: "Ticket" } });
    await w.actions.connect();
    await settle();
    expect(w.requests.map((r) => r.method + " " + r.url)).toStrictEqual([
      "GET http://127.0.0.1:9/v1/schema/Ticket",
      "GET http://127.0.0.1:9/v1/schema/Ticket/tenants",
      "GET http://127.0.0.1:9/v1/meta",
      "GET http://127.0.0.1:9/v1/users/own-info",
    ]);
    expect(w.state).toMatchObject({ tenants: { tenants: TENANTS, tenant: "acme", tenantsError: "" } });
  });

  it("forgets them when a class without tenants is chosen, asking nothing", async () => {
    const w = chosen([]);
    w.actions.chooseClass("Note");
    await settle();
    expect(w.requests).toStrictEqual([]);
    expect(w.state).toMatchObject({ tenants: { tenants: null, tenant: "", tenantsError: "" } });
  });

  it("chooses none when no tenant is active, and then lists nothing", async () => {
    const w = bench([jsonResponse([{ name: "initech", activityStatus: "COLD" }])], { schema: { schema: SCHEMA, selectedClassName: "Note" } });
    w.actions.chooseClass("Ticket");
    await settle();
    expect(w.state).toMatchObject({ tenants: { tenants: [{ name: "initech", state: "INACTIVE" }], tenant: "" } });
    await w.actions.loadObjects();
    expect(w.requests).toHaveLength(1);
  });

  it.each([
    ["a status outside 200-299", () => new Response("x", { status: 500, statusText: "Internal Server Error" }), "Weaviate returned 500 Internal Server Error"],
    ["an answer that is no list", () => jsonResponse({ tenants: [] }), "Unable to load tenants"],
    ["a refusal that is not an error object", () => ({ reject: "Command native_http_fetch not found" }), "Unable to load tenants"],
  ])("shows why after %s", async (_, answer, message) => {
    const w = bench([answer()], { schema: { schema: SCHEMA, selectedClassName: "Note" } });
    w.actions.chooseClass("Ticket");
    await settle();
    expect(w.state).toMatchObject({ tenants: { tenants: null, tenant: "", tenantsError: message } });
  });

  it("asks TenantsGet of the gRPC API where the listing is refused, and shows the listing's refusal where that is absent too", async () => {
    const refused = () => jsonResponse({ error: [{ message: "forbidden" }] }, { status: 403, statusText: "Forbidden" });
    const grpcTenants = jsonResponse({
      took: 0,
      tenants: LISTING.map((tenant) => ({ name: tenant.name, activityStatus: "TENANT_ACTIVITY_STATUS_" + tenant.activityStatus })),
    });
    const w = bench([refused(), grpcTenants], { schema: { schema: SCHEMA, selectedClassName: "Note" } });
    w.actions.chooseClass("Ticket");
    await settle();
    expect(w.requests.map((r) => r.method + " " + r.url.slice("http://127.0.0.1:9".length))).toStrictEqual([
      "GET /v1/schema/Ticket/tenants",
      "POST /v1/grpc-web/weaviate.v1.Weaviate/TenantsGet",
    ]);
    expect(JSON.parse(w.requests[1].body!)).toStrictEqual({ collection: "Ticket" });
    expect(w.state).toMatchObject({ tenants: { tenants: TENANTS, tenant: "acme", tenantsError: "" } });

    const none = bench([refused(), new Response("Not Found\n", { status: 404 })], { schema: { schema: SCHEMA, selectedClassName: "Note" } });
    none.actions.chooseClass("Ticket");
    await settle();
    expect(none.state).toMatchObject({ tenants: { tenants: null, tenantsError: "Weaviate returned 403 Forbidden\nforbidden" } });
  });

  it("drops an answer that arrives after another class was chosen", async () => {
    let answer = (_: Response) => {};
    const w = bench([() => new Promise<Response>((resolve) => (answer = resolve))], { schema: { schema: SCHEMA, selectedClassName: "Note" } });
    w.actions.chooseClass("Ticket");
    w.actions.chooseClass("Note");
    answer(jsonResponse(LISTING));
    await settle();
    expect(w.state).toMatchObject({ tenants: { tenants: null, tenant: "" } });
  });

  it("drops an earlier answer for the same class once it was asked again", async () => {
    let answerFirst = (_: Response) => {};
    const w = bench(
      [() => new Promise<Response>((resolve) => (answerFirst = resolve)), jsonResponse([{ name: "zeta", activityStatus: "HOT" }])],
      { schema: { schema: SCHEMA, selectedClassName: "Note" } },
    );
    w.actions.chooseClass("Ticket");
    w.actions.chooseClass("Note");
    w.actions.chooseClass("Ticket");
    await settle();
    answerFirst(jsonResponse(LISTING));
    await settle();
    expect(w.state).toMatchObject({ tenants: { tenants: [{ name: "zeta", state: "ACTIVE" }], tenant: "zeta" } });
  });
});

describe("switching tenant", () => {
  it("clears the listed objects, their pages and count", () => {
    const w = chosen([], { objects: { objects: [OBJECT], pageCursors: ["", ID], pageHasNext: true, objectCount: 61, objectsError: "x" } });
    w.actions.chooseTenant("Globex");
    expect(w.state).toMatchObject({
      objects: { objects: [], pageCursors: [], pageHasNext: false, objectCount: null, objectsError: "" },
      tenants: { tenant: "Globex" },
    });
  });
});

describe("every object request of the class carries the chosen tenant", () => {
  it("lists with the tenant parameter and counts with the Aggregate argument", async () => {
    const w = chosen([jsonResponse({ objects: [OBJECT] }), jsonResponse({ data: { Aggregate: { Ticket: [{ meta: { count: 60 } }] } } })]);
    await w.actions.loadObjects();
    await settle();
    expect(w.requests[0].url).toBe("http://127.0.0.1:9/v1/objects?class=Ticket&limit=10&tenant=acme");
    expect(JSON.parse(w.requests[1].body!).query).toBe('{ Aggregate { Ticket(tenant: "acme") { meta { count } } } }');
    expect(w.state.objects.objectCount).toBe(60);
  });

  it("sends nothing before a tenant is chosen", async () => {
    const w = chosen([], { tenants: { tenant: "", tenants: null } });
    await w.actions.loadObjects();
    w.set.objects.setSearchMode("keyword");
    w.set.objects.setSearchText("x");
    await w.actions.runSearch();
    expect(w.requests).toStrictEqual([]);
  });

  it("deletes with the tenant parameter and updates with the body member", async () => {
    const noContent = () => new Response(null, { status: 204 });
    const w = chosen([noContent(), jsonResponse(OBJECT), noContent()], { objects: { objects: [OBJECT], editPayload: '{"title":"u"}' } });
    await w.actions.saveObjectEdit(ID, "Ticket");
    await w.actions.deleteObject(ID, "Ticket");
    expect(w.requests.map((r) => [r.method, r.url, r.body])).toStrictEqual([
      ["PATCH", `http://127.0.0.1:9/v1/objects/Ticket/${ID}`, '{"properties":{"title":"u"},"tenant":"acme"}'],
      ["GET", `http://127.0.0.1:9/v1/objects/Ticket/${ID}?tenant=acme`, undefined],
      ["DELETE", `http://127.0.0.1:9/v1/objects/Ticket/${ID}?tenant=acme`, undefined],
    ]);
  });

  it("searches through GraphQL with the tenant argument, and through the gRPC API and REST Search with the body member", async () => {
    const w = chosen(
      [
        jsonResponse({ data: { Get: { Ticket: [] } } }),
        jsonResponse({ error: [{ message: "graphql api is disabled" }] }, { status: 422 }),
        jsonResponse({ results: [] }),
        new Response("Not Found\n", { status: 404 }),
        jsonResponse({ results: [] }),
      ],
      { objects: { searchMode: "keyword", searchText: "printer" } },
    );
    await w.actions.runSearch();
    await w.actions.runSearch();
    await w.actions.runSearch();
    expect(JSON.parse(w.requests[0].body!).query).toContain('Ticket(bm25: {query: "printer"}, limit: 10, tenant: "acme")');
    expect(w.requests[2].url).toBe("http://127.0.0.1:9/v1/grpc-web/weaviate.v1.Weaviate/Search");
    expect(JSON.parse(w.requests[2].body!)).toMatchObject({ collection: "Ticket", tenant: "acme", bm25Search: { query: "printer" } });
    expect(w.requests[4].url).toBe("http://127.0.0.1:9/v1/search/Ticket/bm25");
    expect(JSON.parse(w.requests[4].body!)).toMatchObject({ query: "printer", tenant: "acme" });
  });

  it.each([
    ["object", '{"title":"a"}', '{"class":"Ticket","properties":{"title":"a"},"tenant":"acme"}'],
    ["object", '{"class":"Ticket","properties":{"title":"a"},"tenant":"Globex"}', '{"class":"Ticket","properties":{"title":"a"},"tenant":"Globex"}'],
    [
      "batch",
      '[{"title":"a"},{"class":"Ticket","properties":{"title":"b"},"tenant":"Globex"}]',
      '{"objects":[{"class":"Ticket","properties":{"title":"a"},"tenant":"acme"},{"class":"Ticket","properties":{"title":"b"},"tenant":"Globex"}]}',
    ],
    ["batch", '{"objects":[{"class":"Ticket","properties":{}}]}', '{"objects":[{"class":"Ticket","properties":{},"tenant":"acme"}]}'],
    ["schema", '{"class":"New"}', '{"class":"New"}'],
  ] as const)("inserts in %s mode %s with the tenant member unless the object names its own", async (mode, payload, body) => {
    const w = chosen([jsonResponse([{ result: {} }]), jsonResponse(SCHEMA), jsonResponse(LISTING)], { insert: { insertMode: mode, insertPayload: payload } });
    await w.actions.submitInsert();
    expect(w.requests[0].body).toBe(body);
  });
});
