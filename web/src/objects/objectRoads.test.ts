import { describe, expect, it, vi } from "vitest";
import { NO_SEARCH_API_MESSAGE } from "../logic/searchApi";
import { absentRoads } from "../logic/roads";
import { createTestWorkbench, jsonResponse, type Answer, type TestWorkbench, withAreas, type AreaValues } from "../actions/testing";

const SCHEMA = {
  classes: [
    {
      class: "Article",
      vectorizer: "text2vec-openai",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "author", dataType: ["Person"] },
        { name: "meta", dataType: ["object"] },
        { name: "tags", dataType: ["text[]"] },
      ],
    },
  ],
};
const CLUSTER = "abc123.c0.europe-west3.gcp.weaviate.cloud";
const AUTH = { Authorization: "Bearer k1", "X-Weaviate-Api-Key": "k1" };
const ID = "aaaaaaaa-0000-4000-8000-000000000001";
const RESULT = { id: ID, properties: { title: "Robots", tags: ["ai"] }, metadata: { score: 1.5 } };

const refusal = (status: number, statusText: string, message: string) =>
  jsonResponse({ error: [{ message }] }, { status, statusText });
const graphqlOff = () => refusal(422, "Unprocessable Entity", "graphql api is disabled");
const restResults = (results: unknown[] = [RESULT]) => jsonResponse({ results, tookMs: 3 });
const graphqlResults = () => jsonResponse({ data: { Get: { Article: [{ title: "Robots", _additional: { id: ID, distance: null } }] } } });

function bench(answers: Answer[], initial: AreaValues = {}): TestWorkbench {
  return createTestWorkbench(
    withAreas({ connection: { connectionType: "cluster", apiKey: "k1", endpointInput: CLUSTER }, schema: { schema: SCHEMA, selectedClassName: "Article" }, objects: { searchMode: "keyword", searchText: 'say "hi" \\o/' } }, initial),
    answers,
  );
}

// A server without the gRPC API's JSON form: the route is unknown.
const grpcAbsent = () => new Response("Not Found\n", { status: 404, statusText: "Not Found" });
const grpcResults = () =>
  jsonResponse({
    took: 0.001,
    results: [
      {
        properties: { nonRefProps: { fields: { title: { textValue: "Robots" }, tags: { listValue: { textValues: { values: ["ai"] } } } } }, refProps: [] },
        metadata: { id: ID, score: 1.5, scorePresent: true, distance: 0, distancePresent: false, creationTimeUnix: "0", creationTimeUnixPresent: false },
      },
    ],
  });
const GRPC_SEARCH = "POST /v1/grpc-web/weaviate.v1.Weaviate/Search";
const known = (w: TestWorkbench) => absentRoads(w.state.connection.roadMemory, w.state.schema.schema);

const paths = (w: TestWorkbench) => w.requests.map((r) => r.method + " " + r.url.replace("https://" + CLUSTER, ""));

describe("a search refused because GraphQL is off", () => {
  it("goes through the gRPC API, and so does every later search of the connection, until a new connect", async () => {
    const noFacts = () => new Response(null, { status: 404 });
    const w = bench([graphqlOff(), grpcResults(), grpcResults(), jsonResponse(SCHEMA), noFacts(), noFacts(), graphqlOff(), grpcResults()], {
      objects: { resultLimit: 25 },
    });
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH]);
    expect(w.requests[1].headers).toStrictEqual({ "Content-Type": "application/json", "Connect-Protocol-Version": "1", ...AUTH });
    expect(JSON.parse(w.requests[1].body!)).toStrictEqual({
      collection: "Article",
      limit: 25,
      bm25Search: { query: 'say "hi" \\o/' },
      properties: { nonRefProperties: ["title", "tags"] },
      metadata: { uuid: true, score: true },
      uses127Api: true,
    });
    expect(w.state.objects).toMatchObject({ objects: [{ class: "Article", ...RESULT }], objectsError: "", objectsLoading: false });
    expect(known(w)).toStrictEqual(["graphql"]);

    w.set.objects.setSearchMode("semantic");
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH, GRPC_SEARCH]);
    expect(JSON.parse(w.requests[2].body!)).toMatchObject({ nearText: { query: ['say "hi" \\o/'], certainty: 0.7 }, metadata: { uuid: true, distance: true } });

    await w.actions.connect();
    // The connection's own questions (version, key rights) come first.
    await vi.waitFor(() => expect(paths(w)).toHaveLength(6));
    expect(known(w)).toStrictEqual([]);
    await w.actions.runSearch();
    expect(paths(w).slice(3)).toStrictEqual(["GET /v1/schema", "GET /v1/meta", "GET /v1/users/own-info", "POST /v1/graphql", GRPC_SEARCH]);
  });

  it.each([
    ["keyword", "bm25", { query: 'say "hi" \\o/', limit: 25, returnProperties: ["title", "tags"], returnMetadata: ["score"] }],
    ["hybrid", "hybrid", { query: 'say "hi" \\o/', alpha: 0.5, limit: 25, returnProperties: ["title", "tags"], returnMetadata: ["score"] }],
    [
      "semantic",
      "near-text",
      { query: ['say "hi" \\o/'], certainty: 0.65, limit: 25, returnProperties: ["title", "tags"], returnMetadata: ["distance"] },
    ],
  ] as const)("runs the same %s search through REST Search where the gRPC API is absent too", async (mode, route, body) => {
    const w = bench([graphqlOff(), grpcAbsent(), restResults(), restResults()], { objects: { searchMode: mode, resultLimit: 25, certainty: 0.65 } });
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH, `POST /v1/search/Article/${route}`]);
    expect(w.requests[2].headers).toStrictEqual({ "Content-Type": "application/json", ...AUTH });
    expect(JSON.parse(w.requests[2].body!)).toStrictEqual(body);
    expect(w.state.objects).toMatchObject({ objects: [{ class: "Article", ...RESULT }], objectsError: "", objectsLoading: false });
    expect(known(w)).toStrictEqual(["graphql", "grpc"]);
    // Neither is asked again on this connection.
    await w.actions.runSearch();
    expect(paths(w).slice(3)).toStrictEqual([`POST /v1/search/Article/${route}`]);
  });

  it("does not carry the finding over to a connection made while the refusal was on its way", async () => {
    const next = { classes: [...SCHEMA.classes] };
    const w = bench([
      () => {
        w.set.schema.setSchema(next);
        return graphqlOff();
      },
      grpcResults(),
    ]);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH]);
    expect(known(w)).toStrictEqual([]);
  });

  it("says that the server has no usable search API when REST Search is off too, and which mode a route lacks", async () => {
    const w = bench([
      graphqlOff(),
      grpcAbsent(),
      refusal(422, "Unprocessable Entity", "rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable"),
      jsonResponse({ code: 404, message: "path /v1/search/Article/hybrid was not found" }, { status: 404, statusText: "Not Found" }),
    ]);
    await w.actions.runSearch();
    expect(w.state.objects).toMatchObject({ objects: [], objectsError: NO_SEARCH_API_MESSAGE, objectsLoading: false });
    w.set.objects.setSearchMode("hybrid");
    await w.actions.runSearch();
    expect(w.state.objects.objectsError).toBe("This server's REST Search API has no hybrid search.");
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH, "POST /v1/search/Article/bm25", "POST /v1/search/Article/hybrid"]);
  });

  it.each([
    ["a missing tenant", () => jsonResponse({ code: "unknown", message: 'tenant not found: "zz"' }, { status: 500, statusText: "Internal Server Error" }), 'Weaviate returned 500 Internal Server Error\ntenant not found: "zz"'],
    ["a refused role", () => jsonResponse({ code: "permission_denied", message: "rbac: forbidden action" }, { status: 403, statusText: "Forbidden" }), "Weaviate returned 403 Forbidden\nrbac: forbidden action"],
    ["a refusal that is not an error object", () => ({ reject: "Command native_http_fetch not found" }), "Search failed"],
  ] as const)("ends a gRPC search that meets %s with its message, and asks the gRPC API again next time", async (_, failure, message) => {
    const w = bench([graphqlOff(), failure(), grpcResults()]);
    await w.actions.runSearch();
    expect(w.state.objects).toMatchObject({ objects: [], objectsError: message, objectsLoading: false });
    expect(known(w)).toStrictEqual(["graphql"]);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH, GRPC_SEARCH]);
    expect(w.state.objects.objectsError).toBe("");
  });

  it("takes REST Search where the gRPC request got no answer (the browser refuses an older server's preflight), for the connection", async () => {
    const w = bench([graphqlOff(), new TypeError("Failed to fetch"), restResults(), restResults()]);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH, "POST /v1/search/Article/bm25"]);
    expect(w.state.objects).toMatchObject({ objects: [{ class: "Article", ...RESULT }], objectsError: "" });
    expect(known(w)).toStrictEqual(["graphql", "grpc"]);
    await w.actions.runSearch();
    expect(paths(w).slice(3)).toStrictEqual(["POST /v1/search/Article/bm25"]);
  });

  it.each([
    ["a status outside 200-299", () => refusal(400, "Bad Request", "query must not be empty"), "Weaviate returned 400 Bad Request\nquery must not be empty"],
    ["a failed request", () => new TypeError("Failed to fetch"), "Failed to fetch"],
    ["a body that is not JSON", () => new Response("<html>", { status: 200 }), null],
  ] as const)("ends a REST search that meets %s with its message and no flag left set", async (_, failure, message) => {
    const w = bench([graphqlOff(), grpcAbsent(), failure()]);
    await w.actions.runSearch();
    const expected = message ?? (() => {
      try {
        JSON.parse("<html>");
      } catch (error) {
        return (error as Error).message;
      }
    })();
    expect(w.state.objects).toMatchObject({ objects: [], objectsError: expected, objectsLoading: false });
  });
});

describe("a search where GraphQL answers", () => {
  it("stays on GraphQL and asks nothing else", async () => {
    const w = bench([graphqlResults(), graphqlResults()]);
    await w.actions.runSearch();
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", "POST /v1/graphql"]);
    expect(known(w)).toStrictEqual([]);
    expect(w.state.objects.objectsError).toBe("");
    expect(w.state.objects.objects).toHaveLength(1);
  });

  it.each([
    ["an empty-query 422", () => refusal(422, "Unprocessable Entity", "query cannot be empty"), "Weaviate returned 422 Unprocessable Entity\nquery cannot be empty"],
    ["a 422 without a body", () => new Response(null, { status: 422, statusText: "Unprocessable Entity" }), "Weaviate returned 422 Unprocessable Entity"],
  ])("fails %s with its status line and takes no other road", async (_, failure, message) => {
    const w = bench([failure()]);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql"]);
    expect(known(w)).toStrictEqual([]);
    expect(w.state.objects).toMatchObject({ objects: [], objectsError: message, objectsLoading: false });
  });
});

describe("a search whose GraphQL request the key's role may not make", () => {
  const forbidden = () =>
    refusal(403, "Forbidden", "due to GraphQL introspection, this role must have the permission to `read_collections` on `*`");

  it("goes through the gRPC API, and the next search asks GraphQL again", async () => {
    const w = bench([forbidden(), grpcResults(), forbidden(), grpcAbsent(), restResults()]);
    await w.actions.runSearch();
    expect(known(w)).toStrictEqual([]);
    expect(w.state.objects.objects).toHaveLength(1);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", GRPC_SEARCH, "POST /v1/graphql", GRPC_SEARCH, "POST /v1/search/Article/bm25"]);
    expect(known(w)).toStrictEqual(["grpc"]);
    expect(w.state.objects).toMatchObject({ objectsError: "", objects: [{ class: "Article", ...RESULT }] });
  });

  it("ends with the status line when the gRPC API refuses the role too", async () => {
    const w = bench([forbidden(), jsonResponse({ code: "permission_denied", message: "rbac: authorization, forbidden action" }, { status: 403, statusText: "Forbidden" })]);
    await w.actions.runSearch();
    expect(known(w)).toStrictEqual([]);
    expect(w.state.objects).toMatchObject({ objects: [], objectsError: "Weaviate returned 403 Forbidden\nrbac: authorization, forbidden action" });
  });
});
