import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgeRoute, needsNativeBridge, toBodyString, toHeaderRecord } from "./nativeBridge";
import type { HostInvoke } from "./hostInvoke";
import { UntrustedCertificateError } from "../logic/failure";

describe("needsNativeBridge", () => {
  it.each([
    ["https://abc.c0.europe-west3.gcp.weaviate.cloud/v1/schema", true],
    ["HTTPS://abc.weaviate.cloud", true],
    ["https://10.0.0.5:8080/v1/schema", true],
    ["https://localhost:8443/v1/schema", false],
    ["HTTPS://LocalHost/v1", false],
    ["https://127.0.0.1:8443/v1/schema", false],
    ["https://127.0.0.10/v1/schema", false],
    ["https://127.255.0.1/v1/schema", false],
    ["https://127.1/v1/schema", false],
    ["https://0x7f000001/v1/schema", false],
    ["https://[::1]:8443/v1/schema", false],
    ["https://[0:0:0:0:0:0:0:1]/v1/schema", false],
    ["https://localhost./v1", true],
    ["https://localhost.example.com/v1", true],
    ["https://localhost.example.weaviate.cloud/v1/schema", true],
    ["https://localhostile.example/v1", true],
    ["https://127.0.0.1.nip.io/v1/schema", true],
    ["https://127.0.0.1x/v1/schema", true],
    ["https://[::1].example/v1", false],
    ["https://[::2]/v1", true],
    ["https://user@localhost@evil.example/v1", true],
    ["https://evil.example/localhost", true],
    ["https://evil.example?https://localhost", true],
    ["http://abc.c0.europe-west3.gcp.weaviate.cloud/v1/schema", false],
    ["http://localhost:8083/v1/schema", false],
    ["ftp://example.com/", false],
    ["/v1/schema", false],
  ])("%s: %s", (url, expected) => {
    expect(needsNativeBridge(url)).toBe(expected);
  });
});

describe("toHeaderRecord", () => {
  it.each([
    [undefined, {}],
    [null, {}],
    [new Headers([["X-Weaviate-Api-Key", "k"], ["Accept", "a"], ["accept", "b"]]), { "x-weaviate-api-key": "k", accept: "a, b" }],
    [[["Content-Type", "application/json"], ["Authorization", "Bearer k"]], { "Content-Type": "application/json", Authorization: "Bearer k" }],
    [{ "Content-Type": "application/json", "X-Count": 3 as unknown as string }, { "Content-Type": "application/json", "X-Count": "3" }],
  ])("%o", (headers, expected) => {
    expect(toHeaderRecord(headers as HeadersInit | null | undefined)).toStrictEqual(expected);
  });
});

describe("toBodyString", () => {
  it.each([
    [undefined, undefined],
    [null, undefined],
    ["", ""],
    ['{"query":"{ Get { A } }"}', '{"query":"{ Get { A } }"}'],
    [new URLSearchParams({ a: "1", b: "x y" }), "a=1&b=x+y"],
    [new TextEncoder().encode("Käse"), "Käse"],
    [new TextEncoder().encode("{}").buffer, "{}"],
  ])("%o", (body, expected) => {
    expect(toBodyString(body as BodyInit | null | undefined)).toBe(expected);
  });
});

function standIn(result: unknown): { invoke: HostInvoke; calls: [string, Record<string, unknown>][] } {
  const calls: [string, Record<string, unknown>][] = [];
  return {
    calls,
    invoke: async (command, args) => {
      calls.push([command, args]);
      return result;
    },
  };
}

const CLUSTER_URL = "https://abc.c0.europe-west3.gcp.weaviate.cloud/v1/schema";
const OK_RESULT = { ok: true, status: 200, statusText: "OK", headers: { "content-type": "application/json" }, body: '{"classes":[]}' };

describe("bridgeRoute", () => {
  it("passes the request record to native_http_fetch and builds a response from the result", async () => {
    const host = standIn(OK_RESULT);
    const response = await bridgeRoute(
      CLUSTER_URL,
      { method: "POST", headers: { "Content-Type": "application/json", Authorization: "Bearer k" }, body: '{"a":1}' },
      async () => host.invoke,
    );
    expect(host.calls).toStrictEqual([
      [
        "native_http_fetch",
        {
          request: {
            url: CLUSTER_URL,
            method: "POST",
            headers: { "Content-Type": "application/json", Authorization: "Bearer k" },
            body: '{"a":1}',
          },
        },
      ],
    ]);
    expect(response).toBeInstanceOf(Response);
    expect(response!.status).toBe(200);
    expect(response!.statusText).toBe("OK");
    expect(response!.headers.get("content-type")).toBe("application/json");
    expect(await response!.json()).toStrictEqual({ classes: [] });
  });

  it("sends GET with empty headers and no body member when the options give none", async () => {
    const host = standIn(OK_RESULT);
    await bridgeRoute(CLUSTER_URL, undefined, async () => host.invoke);
    expect(host.calls[0][1]).toStrictEqual({ request: { url: CLUSTER_URL, method: "GET", headers: {} } });
    expect("body" in (host.calls[0][1].request as object)).toBe(false);
  });

  it.each([
    ["an http URL", "http://abc.weaviate.cloud/v1/schema", standIn(OK_RESULT).invoke, 0],
    ["an https loopback URL", "https://127.0.0.1:8443/v1/schema", standIn(OK_RESULT).invoke, 0],
    ["a page outside the desktop host", CLUSTER_URL, undefined, 1],
  ])("leaves %s to the page's own fetch", async (_name, url, invoke, loads) => {
    const loader = vi.fn(async () => invoke);
    expect(await bridgeRoute(url, undefined, loader)).toBeUndefined();
    expect(loader).toHaveBeenCalledTimes(loads);
  });

  it.each([
    [404, "Not Found", "missing", false, "missing"],
    [204, "No Content", "", true, ""],
    [205, "Reset Content", "", true, ""],
    [304, "Not Modified", "", false, ""],
    [299, "", "x", true, "x"],
  ])("status %i: ok follows the status, body %j", async (status, statusText, body, ok, text) => {
    // the result's own ok member is not read
    const host = standIn({ ok: !ok, status, statusText, headers: {}, body });
    const response = (await bridgeRoute(CLUSTER_URL, { method: "PATCH" }, async () => host.invoke))!;
    expect([response.status, response.statusText, response.ok]).toStrictEqual([status, statusText, ok]);
    expect(await response.text()).toBe(text);
  });

  it.each([
    [600, "", "Weaviate returned 600 "],
    [999, "", "Weaviate returned 999 "],
    [103, "Early Hints", "Weaviate returned 103 Early Hints"],
  ])("fails a final status of %i, which no browser response can carry, with its status line", async (status, statusText, message) => {
    const host = standIn({ ok: false, status, statusText, headers: {}, body: "" });
    await expect(bridgeRoute(CLUSTER_URL, undefined, async () => host.invoke)).rejects.toThrowError(new Error(message));
  });

  it("leaves out a header that a browser response cannot hold", async () => {
    const host = standIn({ ok: true, status: 200, statusText: "OK", headers: { "bad name": "x", "x-good": "y" }, body: "" });
    const response = (await bridgeRoute(CLUSTER_URL, undefined, async () => host.invoke))!;
    expect(response.headers.get("x-good")).toBe("y");
    expect([...response.headers.keys()]).not.toContain("bad name");
  });

  it("reads an absent body as empty text", async () => {
    const host = standIn({ ok: true, status: 200, statusText: "OK", headers: {} });
    expect(await (await bridgeRoute(CLUSTER_URL, undefined, async () => host.invoke))!.text()).toBe("");
  });

  it("fails with the error text of a failure result, whatever the other members hold", async () => {
    const host = standIn({ ok: true, status: 200, statusText: "OK", headers: {}, body: "{}", error: "could not connect to abc" });
    await expect(bridgeRoute(CLUSTER_URL, undefined, async () => host.invoke)).rejects.toThrowError(
      new Error("could not connect to abc"),
    );
  });

  it.each([
    ["certificate", true],
    ["elsewhere", false],
    [undefined, false],
  ])("tells an untrusted certificate apart by the result's errorKind (%s)", async (errorKind, untrusted) => {
    const error = "sending the request failed for url (" + CLUSTER_URL + ")";
    const host = standIn({ ok: false, status: 0, statusText: "", headers: {}, body: "", error, errorKind });
    const failure = await bridgeRoute(CLUSTER_URL, undefined, async () => host.invoke).catch((caught: unknown) => caught);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(error);
    expect(failure instanceof UntrustedCertificateError).toBe(untrusted);
  });

  it("passes a refused call through as the plain value the host gave", async () => {
    const refusal = "Invalid args `request` for command `native_http_fetch`: missing field `headers`";
    const invoke: HostInvoke = () => Promise.reject(refusal);
    await expect(bridgeRoute(CLUSTER_URL, undefined, async () => invoke)).rejects.toBe(refusal);
  });
});

describe("workbenchFetch inside the desktop host", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  async function loadWithHost(hostInvoke: (command: string, args: unknown) => Promise<unknown>) {
    vi.stubGlobal("window", { __KORVANE_HOST__: Object.freeze({ invoke: hostInvoke }) });
    const pageFetch = vi.fn(async () => new Response("direct"));
    vi.stubGlobal("fetch", pageFetch);
    const { workbenchFetch } = await import("./workbenchFetch");
    return { workbenchFetch, pageFetch };
  }

  it("routes cluster requests through the host object and others through the page's fetch", async () => {
    const hostInvoke = vi.fn(async () => OK_RESULT);
    const { workbenchFetch, pageFetch } = await loadWithHost(hostInvoke);
    const bridged = await workbenchFetch(new URL(CLUSTER_URL), { headers: new Headers({ "X-Weaviate-Api-Key": "k" }) });
    expect(await bridged.json()).toStrictEqual({ classes: [] });
    expect(hostInvoke).toHaveBeenCalledWith("native_http_fetch", {
      request: { url: CLUSTER_URL, method: "GET", headers: { "x-weaviate-api-key": "k" }, timeoutMs: 120_000 },
    });
    const direct = await workbenchFetch("https://localhost:8443/v1/schema", { method: "GET", timeoutMs: 30_000 });
    expect(await direct.text()).toBe("direct");
    expect(pageFetch).toHaveBeenCalledWith("https://localhost:8443/v1/schema", { method: "GET", signal: expect.any(AbortSignal), redirect: "manual" });
    expect(hostInvoke).toHaveBeenCalledTimes(1);
  });

  it("gives the host call the request's bound and stops waiting for it when the bound passes", async () => {
    const hostInvoke = vi.fn(() => new Promise<unknown>(() => undefined));
    const { workbenchFetch } = await loadWithHost(hostInvoke);
    const { TimeBoundError } = await import("./requestBound");
    await expect(workbenchFetch(CLUSTER_URL, { timeoutMs: 200 })).rejects.toBeInstanceOf(TimeBoundError);
    expect(hostInvoke).toHaveBeenCalledWith("native_http_fetch", {
      request: { url: CLUSTER_URL, method: "GET", headers: {}, timeoutMs: 200 },
    });
  });

  it("loads the host module once and keeps using it", async () => {
    const hostInvoke = vi.fn(async () => OK_RESULT);
    const { workbenchFetch } = await loadWithHost(hostInvoke);
    const { loadHostInvoke } = await import("./hostInvoke");
    const first = await loadHostInvoke();
    await Promise.all([workbenchFetch(CLUSTER_URL), workbenchFetch(CLUSTER_URL)]);
    expect(await loadHostInvoke()).toBe(first);
    expect(hostInvoke).toHaveBeenCalledTimes(2);
  });

  // A redirect the host refuses to follow was still an answer of the server, as is one the page refuses;
  // only a request that met no server counts against the connection.
  it.each([
    ["a redirect the host refused", "following a redirect failed for url (" + CLUSTER_URL + ")", "answered"],
    ["no server reached", "sending the request failed for url (" + CLUSTER_URL + ")", "no-answer"],
  ])("reports %s as %s", async (_, error, outcome) => {
    const { workbenchFetch } = await loadWithHost(async () => ({ ok: false, status: 0, statusText: "", headers: {}, body: "", error }));
    const outcomes: string[] = [];
    const failure = await workbenchFetch(CLUSTER_URL, {}, (_url, told) => void outcomes.push(told)).catch((caught: unknown) => caught);
    expect((failure as Error).message).toBe(error);
    expect(outcomes).toStrictEqual([outcome]);
  });

  it("makes every request itself on a plain page", async () => {
    vi.stubGlobal("window", {});
    const pageFetch = vi.fn(async () => new Response("direct"));
    vi.stubGlobal("fetch", pageFetch);
    const { workbenchFetch } = await import("./workbenchFetch");
    const { isDesktopHost, loadHostInvoke } = await import("./hostInvoke");
    expect(isDesktopHost()).toBe(false);
    expect(await loadHostInvoke()).toBeUndefined();
    await workbenchFetch(CLUSTER_URL);
    expect(pageFetch).toHaveBeenCalledWith(CLUSTER_URL, { signal: expect.any(AbortSignal), redirect: "manual" });
  });
});
