import { describe, expect, it, vi } from "vitest";
import { NO_SEARCH_API_MESSAGE } from "../logic/searchApi";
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
    withAreas({
      connection: { connectionType: "cluster", apiKey: "k1", endpointInput: CLUSTER },
      schema: { schema: SCHEMA, selectedClassName: "Article" },
      objects: { searchMode: "keyword", searchText: 'say "hi" \\o/' },
    }, initial),
    answers,
  );
}

const paths = (w: TestWorkbench) => w.requests.map((r) => r.method + " " + r.url.replace("https://" + CLUSTER, ""));

describe("a search refused because GraphQL is off", () => {
  it.each([
    ["keyword", "bm25", { query: 'say "hi" \\o/', limit: 25, returnProperties: ["title", "tags"], returnMetadata: ["score"] }],
    ["hybrid", "hybrid", { query: 'say "hi" \\o/', alpha: 0.5, limit: 25, returnProperties: ["title", "tags"], returnMetadata: ["score"] }],
    [
      "semantic",
      "near-text",
      { query: ['say "hi" \\o/'], certainty: 0.65, limit: 25, returnProperties: ["title", "tags"], returnMetadata: ["distance"] },
    ],
  ] as const)("runs the same %s search through REST Search and shows its results", async (mode, route, body) => {
    const w = bench([graphqlOff(), restResults()], { objects: { searchMode: mode, resultLimit: 25, certainty: 0.65 } });
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", `POST /v1/search/Article/${route}`]);
    expect(w.requests[1].headers).toStrictEqual({ "Content-Type": "application/json", ...AUTH });
    expect(JSON.parse(w.requests[1].body!)).toStrictEqual(body);
    expect(w.state).toMatchObject({
      connection: { graphqlOffFor: SCHEMA },
      objects: { objects: [{ class: "Article", ...RESULT }], objectsError: "", objectsLoading: false },
    });
  });

  it("sends the later searches of the connection to REST Search directly, until a new connect", async () => {
    const noFacts = () => new Response(null, { status: 404 });
    const w = bench([graphqlOff(), restResults(), restResults([]), jsonResponse(SCHEMA), noFacts(), noFacts(), graphqlOff(), restResults()]);
    await w.actions.runSearch();
    w.set.objects.setSearchMode("semantic");
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", "POST /v1/search/Article/bm25", "POST /v1/search/Article/near-text"]);
    expect(w.state.objects.objects).toStrictEqual([]);

    await w.actions.connect();
    // The connection's own questions (version, key rights) come first.
    await vi.waitFor(() => expect(paths(w)).toHaveLength(6));
    expect(w.state.schema.schema).not.toBe(SCHEMA);
    await w.actions.runSearch();
    expect(paths(w).slice(3)).toStrictEqual([
      "GET /v1/schema",
      "GET /v1/meta",
      "GET /v1/users/own-info",
      "POST /v1/graphql",
      "POST /v1/search/Article/near-text",
    ]);
    expect(w.state.connection.graphqlOffFor).toBe(w.state.schema.schema);
  });

  it("does not carry the finding over to a connection made while the refusal was on its way", async () => {
    const next = { classes: [...SCHEMA.classes] };
    const w = bench([
      () => {
        w.set.schema.setSchema(next);
        return graphqlOff();
      },
      restResults(),
    ]);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", "POST /v1/search/Article/bm25"]);
    expect(w.state.connection.graphqlOffFor).toBeNull();
  });

  it("says that the server has no usable search API when REST Search is off too, and which mode a route lacks", async () => {
    const w = bench([
      graphqlOff(),
      refusal(422, "Unprocessable Entity", "rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable"),
      jsonResponse({ code: 404, message: "path /v1/search/Article/bm25 was not found" }, { status: 404, statusText: "Not Found" }),
      refusal(404, "Not Found", "path /v1/search/Article/hybrid was not found"),
    ]);
    await w.actions.runSearch();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: NO_SEARCH_API_MESSAGE, objectsLoading: false } });
    await w.actions.runSearch();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: "This server's REST Search API has no keyword search.", objectsLoading: false } });
    w.set.objects.setSearchMode("hybrid");
    await w.actions.runSearch();
    expect(w.state.objects.objectsError).toBe("This server's REST Search API has no hybrid search.");
    expect(paths(w)).toStrictEqual([
      "POST /v1/graphql",
      "POST /v1/search/Article/bm25",
      "POST /v1/search/Article/bm25",
      "POST /v1/search/Article/hybrid",
    ]);
  });

  it.each([
    ["a status outside 200-299", () => refusal(400, "Bad Request", "query must not be empty"), "Weaviate returned 400 Bad Request\nquery must not be empty"],
    ["a missing collection", () => refusal(404, "Not Found", "could not find collection Article in schema"), "Weaviate returned 404 Not Found\ncould not find collection Article in schema"],
    ["a failed request", () => new TypeError("Failed to fetch"), "Failed to fetch"],
    ["a body that is not JSON", () => new Response("<html>", { status: 200 }), null],
    ["a refusal that is not an error object", () => ({ reject: "Command native_http_fetch not found" }), "Search failed"],
  ] as const)("ends a REST search that meets %s with its message and no flag left set", async (_, failure, message) => {
    const w = bench([graphqlOff(), failure()]);
    await w.actions.runSearch();
    const expected = message ?? (() => {
      try {
        JSON.parse("<html>");
      } catch (error) {
        return (error as Error).message;
      }
    })();
    expect(w.state).toMatchObject({ connection: { graphqlOffFor: SCHEMA }, objects: { objects: [], objectsError: expected, objectsLoading: false } });
  });
});

describe("a search where GraphQL answers", () => {
  it("stays on GraphQL and asks nothing else", async () => {
    const w = bench([graphqlResults(), graphqlResults()]);
    await w.actions.runSearch();
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql", "POST /v1/graphql"]);
    expect(w.state).toMatchObject({ connection: { graphqlOffFor: null }, objects: { objectsError: "" } });
    expect(w.state.objects.objects).toHaveLength(1);
  });

  it.each([
    ["an empty-query 422", () => refusal(422, "Unprocessable Entity", "query cannot be empty"), "Weaviate returned 422 Unprocessable Entity\nquery cannot be empty"],
    ["a 422 without a body", () => new Response(null, { status: 422, statusText: "Unprocessable Entity" }), "Weaviate returned 422 Unprocessable Entity"],
  ])("fails %s with its status line and does not turn to REST Search", async (_, failure, message) => {
    const w = bench([failure()]);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual(["POST /v1/graphql"]);
    expect(w.state).toMatchObject({ connection: { graphqlOffFor: null }, objects: { objects: [], objectsError: message, objectsLoading: false } });
  });
});

describe("a search whose GraphQL request the key's role may not make", () => {
  const forbidden = () =>
    refusal(403, "Forbidden", "due to GraphQL introspection, this role must have the permission to `read_collections` on `*`");

  it("goes through REST Search, and the next search asks GraphQL again", async () => {
    const w = bench([forbidden(), restResults(), forbidden(), restResults()]);
    await w.actions.runSearch();
    expect(w.state).toMatchObject({ connection: { graphqlOffFor: null }, objects: { objectsError: "" } });
    expect(w.state.objects.objects).toHaveLength(1);
    await w.actions.runSearch();
    expect(paths(w)).toStrictEqual([
      "POST /v1/graphql",
      "POST /v1/search/Article/bm25",
      "POST /v1/graphql",
      "POST /v1/search/Article/bm25",
    ]);
  });

  it("ends with the status line when REST Search refuses the role too", async () => {
    const w = bench([forbidden(), refusal(403, "Forbidden", "rbac: authorization, forbidden action")]);
    await w.actions.runSearch();
    expect(w.state).toMatchObject({ connection: { graphqlOffFor: null }, objects: { objects: [], objectsError: "Weaviate returned 403 Forbidden\nrbac: authorization, forbidden action" } });
  });
});
