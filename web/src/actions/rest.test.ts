import { describe, expect, it, vi } from "vitest";
import { createTestWorkbench, jsonResponse, type Answer } from "./testing";

const CLUSTER = "abc123.c0.europe-west3.gcp.weaviate.cloud";

function benchWith(answers: Answer[], initial = {}) {
  return createTestWorkbench({ restAnswer: null, restError: "earlier failure", ...initial }, answers);
}

describe("sendRestRequest", () => {
  it("sends the method, path and compact body with the key and keeps the whole answer", async () => {
    const bench = benchWith([jsonResponse({ id: "x" }, { status: 200, statusText: "OK" })], {
      connectionType: "cluster",
      apiKey: "key",
      endpointInput: CLUSTER,
      restMethod: "POST",
      restPath: "/v1/objects",
      restBody: '{ "class": "Note" }',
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
      restAnswer: { status: 200, statusText: "OK", body: '{"id":"x"}', bytes: 10, headers: [["content-type", "application/json"]] },
      restError: "",
      restSending: false,
    });
  });

  it("keeps the body of an answer outside 200-299", async () => {
    const body = '{"error":[{"message":"no object with id"}]}';
    const bench = benchWith([new Response(body, { status: 404, statusText: "Not Found" })], { restPath: "/v1/objects/A/1" });
    await bench.actions.sendRestRequest();
    expect(bench.state.restAnswer).toMatchObject({ status: 404, statusText: "Not Found", body });
    expect(bench.state.restError).toBe("");
  });

  it("counts the size in bytes of the body as it came", async () => {
    const bench = benchWith([new Response("«é»", { status: 200 })]);
    await bench.actions.sendRestRequest();
    expect(bench.state.restAnswer).toMatchObject({ body: "«é»", bytes: 6 });
  });

  it("times the request on its clock", async () => {
    vi.spyOn(performance, "now").mockReturnValueOnce(100).mockReturnValueOnce(135.25);
    const bench = benchWith([new Response("{}")]);
    await bench.actions.sendRestRequest();
    vi.restoreAllMocks();
    expect(bench.state.restAnswer?.elapsedMs).toBe(35.25);
  });

  it("shows a failed request's message and no answer", async () => {
    const bench = benchWith([new TypeError("Failed to fetch")], { restAnswer: { status: 200 } });
    await bench.actions.sendRestRequest();
    expect(bench.state).toMatchObject({ restAnswer: null, restError: "Failed to fetch", restSending: false });
  });

  it.each([
    ["POST", "/v1/objects", "{nope", /^Body is not valid JSON: /],
    ["GET", "v1/meta", "", /^The path must begin with "\/"\.$/],
  ] as const)("sends nothing for %s %j with body %j", async (restMethod, restPath, restBody, refusal) => {
    const bench = benchWith([], { restMethod, restPath, restBody, restAnswer: { status: 200 } });
    await bench.actions.sendRestRequest();
    expect(bench.requests).toStrictEqual([]);
    expect(bench.state.restError).toMatch(refusal);
    expect(bench.state).toMatchObject({ restAnswer: null, restSending: false });
  });
});
