import { describe, expect, it, vi } from "vitest";
import { createTestWorkbench, jsonResponse, type Answer, withAreas } from "../actions/testing";

const CLUSTER = "abc123.c0.europe-west3.gcp.weaviate.cloud";

function benchWith(answers: Answer[], initial = {}) {
  return createTestWorkbench(withAreas({ consoles: { restAnswer: null, restError: "earlier failure" } }, initial), answers);
}

describe("sendRestRequest", () => {
  it("sends the method, path and compact body with the key and keeps the whole answer", async () => {
    const bench = benchWith([jsonResponse({ id: "x" }, { status: 200, statusText: "OK" })], {
      connection: { connectionType: "cluster", apiKey: "key", endpointInput: CLUSTER },
      consoles: { restMethod: "POST", restPath: "/v1/objects", restBody: '{ "class": "Note" }' },
    });
    await bench.actions.sendRestRequest();
    expect(bench.requests).toStrictEqual([
      {
        url: `https://${CLUSTER}/v1/objects`,
        method: "POST",
        headers: { "Content-Type": "application/json", Authorization: "Bearer key", "X-Weaviate-Api-Key": "key" },
        body: '{"class":"Note"}',
      },
    ]);
    expect(bench.state).toMatchObject({
      consoles: {
        restAnswer: { status: 200, statusText: "OK", body: '{"id":"x"}', bytes: 10, headers: [["content-type", "application/json"]] },
        restError: "",
        restSending: false,
      },
    });
  });

  it("keeps the body of an answer outside 200-299", async () => {
    const body = '{"error":[{"message":"no object with id"}]}';
    const bench = benchWith([new Response(body, { status: 404, statusText: "Not Found" })], { consoles: { restPath: "/v1/objects/A/1" } });
    await bench.actions.sendRestRequest();
    expect(bench.state.consoles.restAnswer).toMatchObject({ status: 404, statusText: "Not Found", body });
    expect(bench.state.consoles.restError).toBe("");
  });

  it("counts the size in bytes of the body as it came", async () => {
    const bench = benchWith([new Response("«é»", { status: 200 })]);
    await bench.actions.sendRestRequest();
    expect(bench.state.consoles.restAnswer).toMatchObject({ body: "«é»", bytes: 6 });
  });

  it("times the request on its clock", async () => {
    vi.spyOn(performance, "now").mockReturnValueOnce(100).mockReturnValueOnce(135.25);
    const bench = benchWith([new Response("{}")]);
    await bench.actions.sendRestRequest();
    vi.restoreAllMocks();
    expect(bench.state.consoles.restAnswer?.elapsedMs).toBe(35.25);
  });

  it("shows a failed request's message and no answer", async () => {
    const bench = benchWith([new TypeError("Failed to fetch")], { consoles: { restAnswer: { status: 200 } } });
    await bench.actions.sendRestRequest();
    expect(bench.state).toMatchObject({ consoles: { restAnswer: null, restError: "Failed to fetch", restSending: false } });
  });

  it.each([
    ["POST", "/v1/objects", "{nope", /^Body is not valid JSON: /],
    ["GET", "v1/meta", "", /^The path must begin with "\/"\.$/],
  ] as const)("sends nothing for %s %j with body %j", async (restMethod, restPath, restBody, refusal) => {
    const bench = benchWith([], { consoles: { restMethod, restPath, restBody, restAnswer: { status: 200 } } });
    await bench.actions.sendRestRequest();
    expect(bench.requests).toStrictEqual([]);
    expect(bench.state.consoles.restError).toMatch(refusal);
    expect(bench.state).toMatchObject({ consoles: { restAnswer: null, restSending: false } });
  });
});

describe("the REST console's history and routes", () => {
  it("keeps each sent request with its status, newest first, and a failure as failed", async () => {
    const bench = benchWith([new Response("{}", { status: 404 }), new TypeError("Failed to fetch")], {
      consoles: { restMethod: "DELETE", restPath: "/v1/objects/A/1" },
    });
    await bench.actions.sendRestRequest();
    bench.actions.replayRestRun({ method: "POST", path: "/v1/objects", body: '{"a": 1}', status: "", at: 0 });
    await bench.actions.sendRestRequest();
    expect(bench.state.consoles.restHistory.map(({ method, path, body, status }) => [method, path, body, status])).toStrictEqual([
      ["POST", "/v1/objects", '{"a": 1}', "failed"],
      ["DELETE", "/v1/objects/A/1", "{}", "404"],
    ]);
  });

  it("keeps no run for a request it refused to send", async () => {
    const bench = benchWith([], { consoles: { restMethod: "POST", restBody: "{" } });
    await bench.actions.sendRestRequest();
    expect(bench.state.consoles.restHistory).toStrictEqual([]);
  });

  it("puts a run back into the editor without sending it", () => {
    const bench = benchWith([]);
    bench.actions.replayRestRun({ method: "PATCH", path: "/v1/objects/A/1", body: '{"x":1}', status: "204", at: 1 });
    expect(bench.state).toMatchObject({ consoles: { restMethod: "PATCH", restPath: "/v1/objects/A/1", restBody: '{"x":1}' } });
    expect(bench.requests).toStrictEqual([]);
  });

  it.each([
    [{ method: "GET", path: "/v1/meta" }, { consoles: { restMethod: "GET", restPath: "/v1/meta", restBody: "kept" } }],
    [
      { method: "POST", path: "/v1/search/A/bm25", body: { query: "", limit: 10 } },
      { consoles: { restMethod: "POST", restPath: "/v1/search/A/bm25", restBody: '{\n  "query": "",\n  "limit": 10\n}' } },
    ],
  ] as const)("choosing the route %j sets %j", (route, expected) => {
    const bench = benchWith([], { consoles: { restMethod: "DELETE", restBody: "kept" } });
    bench.actions.chooseRestRoute(route);
    expect(bench.state).toMatchObject(expected);
  });
});
