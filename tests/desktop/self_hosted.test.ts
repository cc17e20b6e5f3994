// A self-hosted Weaviate in the real program: an https endpoint on a host of its own (not a cloud
// name, not loopback) is reached through the bridge in Local mode too, with the key typed under
// "API key (optional)"; and a server that takes the connection and never answers is given up after
// the connect's bound, the bridge's call and its connection ended with it.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createServer, type Server, type Socket } from "node:net";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { haveTestCa, startCloudDesktop, type CloudDesktop } from "./support/cloudFront";
import { fillField } from "./support/pageDriving";

const SELF_HOSTED = "weaviate.korvane-selfhosted.test";
const KEY = "self-hosted-key";
const CLUSTER_HOST = "selfhosted0front.c0.europe-west3.gcp.weaviate.cloud";
const UNTRUSTED = "The server's certificate is not trusted (it is not signed by a public certificate authority).";
const SEED = {
  classes: [{ class: "Article", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }] }],
  objects: [],
};

// A server that accepts connections and never writes a byte; it counts the ones still open.
async function startSilentServer(): Promise<{ server: Server; port: number; open: () => number; close: () => Promise<void> }> {
  const sockets = new Set<Socket>();
  const server = createServer((socket) => {
    sockets.add(socket);
    // Reads and drops the request, so that the end of the connection is seen.
    socket.resume();
    socket.on("end", () => socket.destroy());
    socket.on("error", () => socket.destroy());
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  return {
    server,
    port: typeof address === "object" && address ? address.port : 0,
    open: () => sockets.size,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

describe.skipIf(!haveTestCa)("a self-hosted server in the desktop window", () => {
  let double: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let silent: Awaited<ReturnType<typeof startSilentServer>>;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, seed: SEED, apiKey: KEY, profile: "1.39" });
    silent = await startSilentServer();
  });

  afterAll(async () => {
    await double?.close();
    await silent?.close();
  });

  async function connectLocal(program: CloudDesktop, endpoint: string, apiKey: string): Promise<void> {
    const { session } = program.desktop;
    await fillField(program.desktop.session, "#endpoint", endpoint);
    await fillField(program.desktop.session, "#apiKey", apiKey);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor(
      "const b = document.querySelector('form.connection-panel button[type=submit]'); return !!b && b.textContent === 'Connect'",
      { timeoutMs: 45_000 },
    );
  }

  const text = (program: CloudDesktop, css: string) =>
    program.desktop.session.execute<string | null>("const e = document.querySelector(arguments[0]); return e ? e.textContent : null", css);

  it("connects in Local mode with the key, through the bridge", async () => {
    const keyed = await startCloudDesktop(SELF_HOSTED, double.port);
    try {
      await connectLocal(keyed, `https://${SELF_HOSTED}`, KEY);
      expect(await text(keyed, "form.connection-panel .error-message")).toBeNull();
      expect(await text(keyed, ".class-tree button .class-meta strong")).toBe("Article");
      expect(keyed.cloud.tunnels).toContain(`${SELF_HOSTED}:443`);
      const seen = (await (await fetch(`${double.url}/__double/requests`)).json()) as { path: string; headers: Record<string, string> }[];
      const schema = seen.find((request) => request.path === "/v1/schema")!;
      expect(schema.headers.authorization).toBe(`Bearer ${KEY}`);
      // Made by the bridge, not by the web view.
      expect(schema.headers).not.toHaveProperty("origin");
    } finally {
      await keyed.close();
    }
  });

  it("names a certificate that no public authority signed, in Local and in Cluster mode", async () => {
    const privateCa = await startCloudDesktop(SELF_HOSTED, double.port, "private-ca");
    try {
      await fetch(`${double.url}/__double/requests`, { method: "DELETE" });
      const { session } = privateCa.desktop;
      const chooseType = async (type: string) => {
        const option = await session.execute<Record<string, string>>(
          "return [...document.querySelectorAll('.connection-type-option')].find((o) => o.textContent.trim() === arguments[0])",
          type,
        );
        await session.click(Object.values(option)[0]);
      };
      for (const [type, host] of [["Local", SELF_HOSTED], ["Cluster", CLUSTER_HOST]]) {
        await chooseType(type);
        await connectLocal(privateCa, `https://${host}`, KEY);
        expect(await text(privateCa, "form.connection-panel .error-message")).toBe(
          `sending the request failed for url (https://${host}/v1/schema)`,
        );
        expect(await text(privateCa, "form.connection-panel .error-hint")).toBe(UNTRUSTED);
        expect(privateCa.cloud.tunnels).toContain(`${host}:443`);
      }
      // The handshake failed: nothing reached the server.
      expect(await (await fetch(`${double.url}/__double/requests`)).json()).toEqual([]);
    } finally {
      await privateCa.close();
    }
  }, 90_000);

  it("gives up a server that never answers after 30 seconds, and no connection stays open", async () => {
    const hanging = await startCloudDesktop(SELF_HOSTED, silent.port);
    try {
      const started = Date.now();
      await connectLocal(hanging, `https://${SELF_HOSTED}`, KEY);
      expect(Date.now() - started).toBeGreaterThanOrEqual(29_000);
      expect(await text(hanging, "form.connection-panel .error-message")).toBe("Weaviate did not answer within 30 seconds.");
      expect(hanging.cloud.frontConnections).toBeGreaterThan(0);
      for (let i = 0; i < 50 && silent.open() > 0; i++) await new Promise((resolve) => setTimeout(resolve, 100));
      expect(silent.open()).toBe(0);
    } finally {
      await hanging.close();
    }
  }, 90_000);
});
