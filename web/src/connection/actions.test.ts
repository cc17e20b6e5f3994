import { describe, expect, it, vi } from "vitest";
import type { SchemaDocument, TabId } from "../types";
import { createTestWorkbench, jsonResponse, withAreas } from "../actions/testing";
import { createSnapshot } from "../state";
import { UntrustedCertificateError } from "../logic/failure";

const SCHEMA = {
  classes: [
    { class: "Article", vectorizer: "text2vec-openai", properties: [{ name: "title", dataType: ["text"] }] },
    { class: "Note", vectorizer: "none", properties: [] },
  ],
};
const CLUSTER = "abc123.c0.europe-west3.gcp.weaviate.cloud";
const META = { version: "1.39.0", modules: {} };
const VIEWER = { groups: null, username: "reader", roles: [{ name: "viewer", permissions: [{ action: "read_collections", collections: { collection: "*" } }] }] };
const ROLELESS = { groups: null, roles: null, username: "reader" };
const NOT_FOUND = new Response(null, { status: 404, statusText: "Not Found" });

describe("connect", () => {
  it("loads the schema, selects the first class, shows the Overview and prepares its editors", async () => {
    const bench = createTestWorkbench(
      {
        schema: { selectedClassName: "Note" },
        navigation: { activeTab: "objects" },
        insert: { insertMode: "object", insertResult: { success: 1, failed: 0, errors: [] } },
      },
      [jsonResponse(SCHEMA), jsonResponse(META), jsonResponse(VIEWER)],
    );
    await bench.actions.connect();
    // The schema within the connect's bound; then, once, the server's version and the key's rights.
    await vi.waitFor(() => expect(bench.requests).toHaveLength(3));
    expect(bench.requests).toStrictEqual([
      { url: "http://localhost:8083/v1/schema", method: "GET", headers: {}, body: undefined, timeoutMs: 30_000 },
      { url: "http://localhost:8083/v1/meta", method: "GET", headers: {}, body: undefined },
      { url: "http://localhost:8083/v1/users/own-info", method: "GET", headers: {}, body: undefined },
    ]);
    expect(bench.state).toMatchObject({ connection: { connecting: false, connectionError: "" }, schema: { schema: SCHEMA, selectedClassName: "Article" }, navigation: { activeTab: "overview" }, insert: { insertPayload: '{\n  "class": "Article",\n  "properties": {\n    "title": ""\n  }\n}', insertResult: null }, consoles: { graphqlQuery: expect.stringContaining("Article(limit: 5)") } });
  });

  it("requests one class, percent-encoded, and wraps it as a schema of that class alone", async () => {
    const cls = { class: "My Class", properties: [] };
    const bench = createTestWorkbench({ connection: { targetClass: " My Class ", endpointInput: "localhost:8080/v1/" } }, [jsonResponse(cls)]);
    await bench.actions.connect();
    expect(bench.requests[0].url).toBe("https://localhost:8080/v1/schema/My%20Class");
    expect(bench.state.schema.schema).toStrictEqual({ classes: [cls] });
    expect(bench.state.schema.selectedClassName).toBe("My Class");
  });

  it("connects to a schema without classes, selecting nothing and leaving the editors alone", async () => {
    const bench = createTestWorkbench({ schema: { selectedClassName: "Old" }, insert: { insertPayload: "typed" }, consoles: { graphqlQuery: "{ mine }" } }, [
      jsonResponse({}),
    ]);
    await bench.actions.connect();
    expect(bench.state).toMatchObject({
      schema: { schema: {}, selectedClassName: "" },
      insert: { insertPayload: "typed" },
      consoles: { graphqlQuery: "{ mine }" },
    });
  });

  it("sends both key headers in either mode, and none without a key", async () => {
    const cluster = createTestWorkbench({ connection: { connectionType: "cluster", apiKey: " k1 ", endpointInput: CLUSTER } }, [
      jsonResponse(SCHEMA),
    ]);
    await cluster.actions.connect();
    expect(cluster.requests[0]).toMatchObject({
      url: "https://" + CLUSTER + "/v1/schema",
      headers: { Authorization: "Bearer k1", "X-Weaviate-Api-Key": "k1" },
    });
    const local = createTestWorkbench({ connection: { connectionType: "local", apiKey: "k1" } }, [jsonResponse(SCHEMA)]);
    await local.actions.connect();
    expect(local.requests[0].headers).toStrictEqual({ Authorization: "Bearer k1", "X-Weaviate-Api-Key": "k1" });
    const keyless = createTestWorkbench({ connection: { connectionType: "local", apiKey: "  " } }, [jsonResponse(SCHEMA)]);
    await keyless.actions.connect();
    expect(keyless.requests[0].headers).toStrictEqual({});
  });

  it("keeps the connected endpoint and key for every request until the next connect", async () => {
    const bench = createTestWorkbench({ connection: { endpointInput: "http://a:8080", apiKey: "k1" } }, [jsonResponse(SCHEMA), NOT_FOUND, NOT_FOUND]);
    await bench.actions.connect();
    bench.set.connection.setEndpointInput("http://b:8080");
    bench.set.connection.setApiKey("k2");
    const view = createSnapshot();
    expect(view(bench.state).connection).toMatchObject({ baseUrl: "http://a:8080", authHeaders: { Authorization: "Bearer k1" }, pending: true });
    bench.set.connection.setEndpointInput("http://a:8080/");
    bench.set.connection.setApiKey(" k1 ");
    expect(view(bench.state).connection.pending).toBe(false);
  });

  it("is ended by Cancel at once, with the schema and the error as they were", async () => {
    let cancelled: unknown;
    const bench = createTestWorkbench({ schema: { schema: SCHEMA, selectedClassName: "Note" } }, [
      (_, init) =>
        new Promise<Response>((_, reject) => {
          init!.signal!.addEventListener("abort", () => reject((cancelled = init!.signal!.reason)));
        }),
    ]);
    const connecting = bench.actions.connect();
    expect(bench.state.connection.connecting).toBe(true);
    bench.actions.cancelConnect();
    await connecting;
    expect(cancelled).toBeDefined();
    expect(bench.state).toMatchObject({ connection: { connecting: false, connectionError: "", connected: null }, schema: { schema: SCHEMA, selectedClassName: "Note" } });
  });

  it("lets a later connect win over an earlier one whose answer comes last", async () => {
    let answerFirst: (response: Response) => void = () => undefined;
    const later = { classes: [{ class: "Later", properties: [] }] };
    const bench = createTestWorkbench({ connection: { endpointInput: "http://a:8080" } }, [
      () => new Promise<Response>((resolve) => (answerFirst = resolve)),
      jsonResponse(later),
      jsonResponse(META),
      jsonResponse(VIEWER),
    ]);
    const first = bench.actions.connect();
    bench.set.connection.setEndpointInput("http://b:8080");
    await bench.actions.connect();
    answerFirst(jsonResponse(SCHEMA));
    await first;
    expect(bench.state).toMatchObject({ connection: { connecting: false, connected: { baseUrl: "http://b:8080" } }, schema: { schema: later, selectedClassName: "Later" } });
  });

  it.each([
    ["the viewer role", [jsonResponse(VIEWER)], { known: true }],
    ["no own-info (404)", [NOT_FOUND], { known: false }],
    ["a key without roles, with classes", [jsonResponse(ROLELESS)], { known: false, roleless: true }],
  ])("reads the key's rights from %s", async (_, answers, rights) => {
    const bench = createTestWorkbench({}, [jsonResponse(SCHEMA), jsonResponse(META), ...answers]);
    await bench.actions.connect();
    await vi.waitFor(() => expect(bench.state.connection.serverVersion).toBe("1.39.0"));
    expect(bench.state.connection.keyRights).toMatchObject(rights);
  });

  it.each([
    ["refuses every collection (role-based access, no role)", new Response(null, { status: 403 }), { known: true, grants: [] }],
    ["has no such class (no role-based access)", NOT_FOUND, { known: false, roleless: false }],
  ])("for a key without roles that sees no class, asks once more: a server that %s", async (_, answer, rights) => {
    const bench = createTestWorkbench({}, [jsonResponse({ classes: [] }), jsonResponse(META), jsonResponse(ROLELESS), answer]);
    await bench.actions.connect();
    await vi.waitFor(() => expect(bench.requests).toHaveLength(4));
    expect(bench.requests[3].url).toBe("http://localhost:8083/v1/schema/*");
    await vi.waitFor(() => expect(bench.state.connection.keyRights).toStrictEqual(rights));
  });

  describe("on failure", () => {
    // What the earlier connection taught stays only with it: a failed connect is connected to no server.
    const loaded = {
      connection: { serverVersion: "1.39.0", keyRights: { known: true as const, grants: [] } },
      schema: { schema: SCHEMA, selectedClassName: "Note", classSearch: "no" },
      navigation: { activeTab: "objects" as const },
      objects: { objects: [{ id: "1" }] },
      insert: { insertPayload: "kept" },
    };

    it.each([
      ["a 404 in local mode", {}, new Response("", { status: 404, statusText: "Not Found" }), "Weaviate returned 404 Not Found"],
      ["a status without text", {}, new Response("{}", { status: 500, statusText: "" }), "Weaviate returned 500 "],
      ["a network failure", {}, new TypeError("Failed to fetch"), "Failed to fetch. Check local endpoint and whether Weaviate is running."],
      ["an unreadable body", {}, new Response("<html>", { status: 200 }), expect.stringMatching(/JSON/)],
      ["a body that is no schema", {}, jsonResponse(null), "Weaviate returned no schema document"],
      ["a refused host command", {}, { reject: "Command native_http_fetch failed" }, "Unable to connect to Weaviate"],
      [
        "a 404 in cluster mode",
        { connection: { connectionType: "cluster" as const, apiKey: "k", endpointInput: CLUSTER } },
        new Response(null, { status: 404, statusText: "Not Found" }),
        expect.stringContaining("This usually means the cluster endpoint is incorrect."),
      ],
    ])("drops the schema after %s and keeps the rest", async (_name, setting, answer, message) => {
      const bench = createTestWorkbench(withAreas(loaded, setting), [answer]);
      await bench.actions.connect();
      expect(bench.state).toMatchObject({
        connection: { connectionError: message, connecting: false, serverVersion: "", keyRights: { known: false, roleless: false } },
        schema: { schema: null, selectedClassName: "", classSearch: "no" },
        navigation: { activeTab: "objects" },
        objects: { objects: [{ id: "1" }] },
        insert: { insertPayload: "kept" },
      });
    });

    it("checks the cluster settings before any request", async () => {
      const bench = createTestWorkbench(withAreas({ connection: { connectionType: "cluster", apiKey: "  ", endpointInput: CLUSTER } }, loaded));
      await bench.actions.connect();
      expect(bench.requests).toHaveLength(0);
      expect(bench.state).toMatchObject({ connection: { connectionError: "API key is required for Cluster connection type." }, schema: { schema: null } });
    });
  });

  it.each([
    ["local", "https://db.example"],
    ["cluster", CLUSTER],
  ] as const)("names an untrusted certificate under the failure in %s mode, and only for that failure", async (connectionType, endpointInput) => {
    const sent = "sending the request failed for url (https://db.example/v1/schema)";
    const bench = createTestWorkbench({ connection: { connectionType, endpointInput, apiKey: "k" } }, [
      new UntrustedCertificateError(sent),
      new Error(sent),
    ]);
    await bench.actions.connect();
    expect(bench.state.connection).toMatchObject({
      connectionError: sent,
      connectionHint: "The server's certificate is not trusted (it is not signed by a public certificate authority).",
    });
    await bench.actions.connect();
    expect(bench.state.connection).toMatchObject({ connectionError: sent, connectionHint: "" });
  });

  it("marks the attempt as running until it ends and clears the previous error at once", async () => {
    let seen: unknown;
    const bench = createTestWorkbench({ connection: { connectionError: "old" } }, [
      () => {
        seen = { connection: { connecting: bench.state.connection.connecting, connectionError: bench.state.connection.connectionError } };
        return jsonResponse(SCHEMA);
      },
    ]);
    await bench.actions.connect();
    expect(seen).toStrictEqual({ connection: { connecting: true, connectionError: "" } });
    expect(bench.state.connection.connecting).toBe(false);
  });
});

describe("navigation", () => {
  it.each([
    ["https://abc.c0.x.gcp.weaviate.cloud", "http://localhost:8083"],
    ["  ", "http://localhost:8083"],
    ["http://localhost:9000", "http://localhost:9000"],
    ["https://abc.WEAVIATE.CLOUD", "https://abc.WEAVIATE.CLOUD"],
  ])("switching to Local from %j leaves the URI %j", (typed, expected) => {
    const bench = createTestWorkbench({ connection: { connectionType: "cluster", endpointInput: typed } });
    bench.actions.chooseConnectionType("local");
    expect(bench.state).toMatchObject({ connection: { connectionType: "local", endpointInput: expected } });
    bench.actions.chooseConnectionType("cluster");
    expect(bench.state).toMatchObject({ connection: { connectionType: "cluster", endpointInput: expected } });
  });

  it.each([
    ["overview", "schema"],
    ["raw", "raw"],
    ["objects", "objects"],
  ] as const)("choosing a class on the %s tab shows the %s tab and resets the editors", (tab, shown) => {
    const bench = createTestWorkbench({
      schema: { schema: SCHEMA },
      navigation: { activeTab: tab },
      consoles: { graphqlQuery: "edited", graphqlResult: { a: 1 } },
    });
    bench.actions.chooseClass("Note");
    expect(bench.state).toMatchObject({ schema: { selectedClassName: "Note" }, navigation: { activeTab: shown }, consoles: { graphqlResult: undefined } });
    expect(bench.state.consoles.graphqlQuery).toContain("Note(limit: 5)");
  });

  it("opening a class from the Overview always shows its schema", () => {
    const bench = createTestWorkbench({ schema: { schema: SCHEMA }, navigation: { activeTab: "graphql" } });
    bench.actions.openClass("Note");
    expect(bench.state).toMatchObject({ schema: { selectedClassName: "Note" }, navigation: { activeTab: "schema" } });
  });

  it.each<[SchemaDocument | null, TabId, TabId]>([
    [null, "schema", "overview"],
    [null, "insert", "overview"],
    [{ classes: [] }, "insert", "insert"],
    [{ classes: [] }, "raw", "overview"],
    [SCHEMA, "graphql", "graphql"],
  ])("with schema %j a click on %s shows %s", (schema, tab, shown) => {
    const bench = createTestWorkbench({ schema: { schema } });
    bench.actions.selectTab(tab);
    expect(bench.state.navigation.activeTab).toBe(shown);
  });
});
