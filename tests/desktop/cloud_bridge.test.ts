// The fetch bridge end to end in the real program: a cluster connect to a host under
// weaviate.cloud goes through the host's native_http_fetch, tunnelled by the proxy that
// HTTPS_PROXY names in the program's environment, to the Weaviate double behind a local TLS
// front; plain http and https loopback endpoints are fetched by the page itself.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import type { Desktop } from "./support/desktop";
import { haveTestCa, startCloudDesktop, type CloudDesktop, type CloudFront } from "./support/cloudFront";
import { fillField } from "./support/pageDriving";

const CLUSTER_HOST = "desktop0bridge.c0.europe-west3.gcp.weaviate.cloud";
const CLUSTER_KEY = "desktop-bridge-key";
const SEED = {
  classes: [
    { class: "Article", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }] },
    { class: "Note", vectorizer: "none", properties: [{ name: "text", dataType: ["text"] }] },
  ],
  objects: [],
};

interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
}

describe.skipIf(!haveTestCa)("the fetch bridge in the desktop window", () => {
  let double: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let localDouble: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let program: CloudDesktop;
  let cloud: CloudFront;
  let desktop: Desktop;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, seed: SEED, apiKey: CLUSTER_KEY, profile: "1.28" });
    localDouble = await startWeaviateDouble({ port: 0, seed: SEED, profile: "1.28" });
    program = await startCloudDesktop(CLUSTER_HOST, double.port);
    ({ cloud, desktop } = program);
  });

  afterAll(async () => {
    await program?.close();
    await double?.close();
    await localDouble?.close();
  });

  async function requestsSeen(target = double): Promise<LoggedRequest[]> {
    const response = await fetch(`${target.url}/__double/requests`);
    return (await response.json()) as LoggedRequest[];
  }

  async function forgetRequests(): Promise<void> {
    for (const target of [double, localDouble]) {
      await fetch(`${target.url}/__double/requests`, { method: "DELETE" });
    }
  }

  async function connect(type: "Local" | "Cluster", endpoint: string, apiKey = ""): Promise<void> {
    const { session } = desktop;
    const option = await session.execute<Record<string, string>>(
      "return [...document.querySelectorAll('.connection-type-option')].find((o) => o.textContent.trim() === arguments[0])",
      type,
    );
    await session.click(Object.values(option)[0]);
    await fillField(desktop.session, "#endpoint", endpoint);
    // The key field is there in both types; a local server without authentication wants none.
    await fillField(desktop.session, "#apiKey", apiKey);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    // The attempt has ended when the button reads "Connect" again.
    await session.waitFor(
      "const b = document.querySelector('form.connection-panel button[type=submit]'); return !!b && b.textContent === 'Connect'",
      { timeoutMs: 40_000 },
    );
  }

  const classNames = () =>
    desktop.session.execute<string[]>(
      "return [...document.querySelectorAll('.class-tree button .class-meta strong')].map((e) => e.textContent)",
    );
  const connectionError = () =>
    desktop.session.execute<string | null>(
      "const e = document.querySelector('form.connection-panel .error-message'); return e ? e.textContent : null",
    );

  it("connects to a cluster through the bridge and the proxy, and shows its schema", async () => {
    await forgetRequests();
    await connect("Cluster", CLUSTER_HOST, CLUSTER_KEY);
    expect(await connectionError()).toBeNull();
    expect(await classNames()).toEqual(["Article", "Note"]);
    // Each bridge call has a client (and a tunnel) of its own: the schema, the server's version, own-info.
    expect(new Set(cloud.tunnels)).toEqual(new Set([`${CLUSTER_HOST}:443`]));

    const seen = await requestsSeen();
    expect(seen.length).toBeGreaterThan(0);
    for (const request of seen) {
      // Made natively: the key on both headers, no browser headers, the bridge's default accept.
      expect(request.headers.authorization).toBe(`Bearer ${CLUSTER_KEY}`);
      expect(request.headers["x-weaviate-api-key"]).toBe(CLUSTER_KEY);
      expect(request.headers).not.toHaveProperty("user-agent");
      expect(request.headers).not.toHaveProperty("origin");
      expect(request.headers.host).toBe(CLUSTER_HOST);
    }
    expect(seen.map((r) => `${r.method} ${r.path}`)).toContain("GET /v1/schema");
  });

  it("fetches a plain http endpoint from the page itself", async () => {
    await forgetRequests();
    const tunnelsBefore = cloud.tunnels.length;
    await connect("Local", localDouble.url);
    expect(await connectionError()).toBeNull();
    expect(await classNames()).toEqual(["Article", "Note"]);
    const seen = await requestsSeen(localDouble);
    expect(seen.length).toBeGreaterThan(0);
    for (const request of seen) {
      expect(request.headers["user-agent"]).toEqual(expect.any(String));
      expect(request.headers.origin).toBe("korvane://localhost");
    }
    expect(cloud.tunnels.length).toBe(tunnelsBefore);
  });

  it("fetches an https loopback endpoint from the page itself, not through the bridge", async () => {
    await forgetRequests();
    const tunnelsBefore = cloud.tunnels.length;
    const connectionsBefore = cloud.frontConnections;
    await connect("Local", `https://127.0.0.1:${cloud.frontPort}`);
    // The web view went to the TLS front directly. It does not trust the test CA (only the
    // bridge of the automation build does), so any request that reached the double was made by
    // the web view, with its own headers, and none came through the bridge.
    expect(cloud.frontConnections).toBeGreaterThan(connectionsBefore);
    expect(cloud.tunnels.length).toBe(tunnelsBefore);
    for (const request of await requestsSeen()) {
      expect(request.headers["user-agent"]).toEqual(expect.any(String));
    }
  });
});
