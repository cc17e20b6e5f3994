import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createServer, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { workbenchFetch, type RequestOutcome } from "./workbenchFetch";
import { TimeBoundError } from "./requestBound";

// A real server on loopback: /answer answers at once, /silent takes the request and never answers,
// /stall sends the head and half a body and then nothing. Every response it holds is counted, so a
// test can see that an ended request also ended its connection.
let server: Server;
let base: string;
const held = new Set<ServerResponse>();

beforeAll(async () => {
  server = createServer((request, response) => {
    if (request.url === "/answer") {
      response.writeHead(422, "Unprocessable Entity", { "content-type": "application/json" });
      response.end('{"error":[{"message":"no"}]}');
      return;
    }
    held.add(response);
    response.on("close", () => held.delete(response));
    if (request.url === "/stall") {
      response.writeHead(200, { "content-type": "application/json" });
      response.write('{"classes":[');
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = "http://127.0.0.1:" + (server.address() as AddressInfo).port;
});

afterAll(async () => {
  for (const response of held) response.destroy();
  await new Promise((resolve) => server.close(resolve));
});

async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; i < 100 && !condition(); i++) await new Promise((resolve) => setTimeout(resolve, 20));
}

function recordOutcomes() {
  const outcomes: RequestOutcome[] = [];
  return { outcomes, listener: (_url: string, outcome: RequestOutcome) => void outcomes.push(outcome) };
}

describe("workbenchFetch", () => {
  it("gives the whole answer, status and body, and reports it answered", async () => {
    const { outcomes, listener } = recordOutcomes();
    const response = await workbenchFetch(base + "/answer", { timeoutMs: 1000 }, listener);
    expect([response.status, response.statusText]).toStrictEqual([422, "Unprocessable Entity"]);
    expect(await response.json()).toStrictEqual({ error: [{ message: "no" }] });
    expect(outcomes).toStrictEqual(["answered"]);
  });

  it.each([
    ["a server that never answers", "/silent"],
    ["an answer whose body stops half way", "/stall"],
  ])("fails %s with the bound's message when the bound passes, and drops the connection", async (_, path) => {
    const { outcomes, listener } = recordOutcomes();
    const started = Date.now();
    const failure = await workbenchFetch(base + path, { timeoutMs: 300 }, listener).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(TimeBoundError);
    expect(Date.now() - started).toBeLessThan(3000);
    expect(outcomes).toStrictEqual(["no-answer"]);
    await until(() => held.size === 0);
    expect(held.size).toBe(0);
  });

  it.each([
    [30_000, "Weaviate did not answer within 30 seconds."],
    [120_000, "Weaviate did not answer within 120 seconds."],
  ])("words a bound of %i ms as %j", (bound, message) => {
    expect(new TimeBoundError(bound).message).toBe(message);
  });

  it("ends at once when its caller cancels, with the caller's reason, and reports it cancelled", async () => {
    const { outcomes, listener } = recordOutcomes();
    const cancel = new AbortController();
    const pending = workbenchFetch(base + "/silent", { timeoutMs: 10_000, signal: cancel.signal }, listener);
    await until(() => held.size === 1);
    cancel.abort();
    const failure = await pending.catch((error: unknown) => error);
    expect((failure as DOMException).name).toBe("AbortError");
    expect(outcomes).toStrictEqual(["cancelled"]);
    await until(() => held.size === 0);
    expect(held.size).toBe(0);
  });

  // An export reads the next page ahead and formats the last one meanwhile: that work must not hold
  // the request back until it is done.
  it("has sent a request of the page's own before it returns", async () => {
    const real = globalThis.fetch;
    const sent: string[] = [];
    globalThis.fetch = ((target: RequestInfo | URL, init?: RequestInit) => (sent.push(String(target)), real(target, init))) as typeof fetch;
    try {
      const pending = workbenchFetch(base + "/answer", { timeoutMs: 1000 });
      expect(sent).toStrictEqual([base + "/answer"]);
      expect((await pending).status).toBe(422);
    } finally {
      globalThis.fetch = real;
    }
  });

  it("reports a refused connection as no answer", async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const url = "http://127.0.0.1:" + (closed.address() as AddressInfo).port + "/v1/schema";
    await new Promise((resolve) => closed.close(resolve));
    const { outcomes, listener } = recordOutcomes();
    await expect(workbenchFetch(url, {}, listener)).rejects.toBeInstanceOf(TypeError);
    expect(outcomes).toStrictEqual(["no-answer"]);
    // A request that may meet a refusal before it is sent tells nothing when it gets no answer.
    await expect(workbenchFetch(url, { untold: true }, listener)).rejects.toBeInstanceOf(TypeError);
    expect(outcomes).toStrictEqual(["no-answer"]);
  });

  // In the window an https request to another machine goes to the host, which sends it whatever the page
  // does next: a request cancelled before that must never reach the host.
  it.each([
    ["before it starts", (cancel: AbortController) => cancel.abort(), () => undefined],
    ["while the host's module loads", () => undefined, (cancel: AbortController) => cancel.abort()],
  ])("never hands the host a request its caller cancelled %s", async (_, before, after) => {
    const sent: string[] = [];
    const host = { invoke: async (command: string) => void sent.push(command) };
    (globalThis as { window?: unknown }).window = { __KORVANE_HOST__: host };
    try {
      const { outcomes, listener } = recordOutcomes();
      const cancel = new AbortController();
      before(cancel);
      const pending = workbenchFetch("https://weaviate.example/v1/batch/objects", { method: "POST", body: "{}", signal: cancel.signal }, listener);
      after(cancel);
      const failure = await pending.catch((error: unknown) => error);
      expect((failure as DOMException).name).toBe("AbortError");
      expect(outcomes).toStrictEqual(["cancelled"]);
      // The host's module has loaded by now; nothing may follow.
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(sent).toStrictEqual([]);
    } finally {
      delete (globalThis as { window?: unknown }).window;
    }
  });
});
