// The fetch bridge end to end in the real program: a cluster connect to a host under
// weaviate.cloud goes through the host's native_http_fetch, tunnelled by the proxy that
// HTTPS_PROXY names in the program's environment, to the Weaviate double behind a local TLS
// front; plain http and https loopback endpoints are fetched by the page itself.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { createServer as createHttpServer, type Server as HttpServer } from "node:http";
import { connect as connectTcp, type AddressInfo, type Socket } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { createServer as createTlsServer, type Server as TlsServer } from "node:tls";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { automationBinary } from "./support/paths";

const CLUSTER_HOST = "desktop0bridge.c0.europe-west3.gcp.weaviate.cloud";
const CLUSTER_KEY = "desktop-bridge-key";
const SEED = {
  classes: [
    { class: "Article", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }] },
    { class: "Note", vectorizer: "none", properties: [{ name: "text", dataType: ["text"] }] },
  ],
  objects: [],
};

// The build's test CA sits beside the program's build folder (CMAKE_BINARY_DIR/test-ca); the
// automation program trusts it in addition to the Mozilla roots.
const caDir = path.join(path.dirname(realpathSync.native(automationBinary)), "..", "test-ca");
const haveCa = existsSync(path.join(caDir, "ca.key"));

function issueCertificate(dir: string): { cert: Buffer; key: Buffer } {
  const file = (name: string) => path.join(dir, name);
  writeFileSync(
    file("ext.cnf"),
    `subjectAltName=DNS:${CLUSTER_HOST},IP:127.0.0.1\nbasicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n`,
  );
  const openssl = (...args: string[]) => execFileSync("openssl", args, { stdio: "pipe", timeout: 20_000 });
  openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-keyout", file("key.pem"), "-out", file("req.csr"), "-subj", `/CN=${CLUSTER_HOST}`);
  openssl("x509", "-req", "-in", file("req.csr"), "-CA", path.join(caDir, "ca.pem"),
    "-CAkey", path.join(caDir, "ca.key"), "-set_serial", String(Date.now()), "-days", "2",
    "-extfile", file("ext.cnf"), "-out", file("cert.pem"));
  return { cert: readFileSync(file("cert.pem")), key: readFileSync(file("key.pem")) };
}

function pipeBoth(a: Socket, b: Socket): void {
  a.pipe(b).pipe(a);
  a.on("error", () => b.destroy());
  b.on("error", () => a.destroy());
}

function listen<T extends HttpServer | TlsServer>(server: T): Promise<number> {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve((server.address() as AddressInfo).port)));
}

function close(server: HttpServer | TlsServer | undefined): Promise<void> {
  return new Promise((resolve) => (server ? server.close(() => resolve()) : resolve()));
}

interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
}

describe.skipIf(!haveCa)("the fetch bridge in the desktop window", () => {
  let double: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let localDouble: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let front: TlsServer;
  let frontPort: number;
  let frontConnections = 0;
  let proxy: HttpServer;
  const tunnels: string[] = [];
  let desktop: Desktop;
  let certDir: string;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, seed: SEED, apiKey: CLUSTER_KEY, profile: "1.28" });
    localDouble = await startWeaviateDouble({ port: 0, seed: SEED, profile: "1.28" });
    certDir = mkdtempSync(path.join(tmpdir(), "korvane-bridge-e2e-"));
    // The cluster's TLS end: terminates TLS for the cloud host name and passes the bytes on.
    front = createTlsServer({ ...issueCertificate(certDir), ALPNProtocols: ["http/1.1"] }, (socket) => {
      pipeBoth(socket, connectTcp(double.port, "127.0.0.1"));
    });
    front.on("connection", () => frontConnections++);
    front.on("tlsClientError", () => undefined);
    frontPort = await listen(front);
    // The proxy resolves names under weaviate.cloud to the TLS front and refuses everything else.
    proxy = createHttpServer((_request, response) => response.writeHead(405).end());
    proxy.on("connect", (request, client: Socket, head: Buffer) => {
      const target = request.url ?? "";
      tunnels.push(target);
      if (!/^[a-z0-9.-]+\.weaviate\.cloud:443$/.test(target)) {
        client.end("HTTP/1.1 403 Forbidden\r\n\r\n");
        return;
      }
      const upstream = connectTcp(frontPort, "127.0.0.1", () => {
        client.write("HTTP/1.1 200 Connection Established\r\n\r\n");
        if (head.length > 0) upstream.write(head);
        pipeBoth(client, upstream);
      });
      upstream.on("error", () => client.destroy());
    });
    const proxyPort = await listen(proxy);
    desktop = await startDesktop({
      env: {
        ...process.env,
        HTTPS_PROXY: `http://127.0.0.1:${proxyPort}`,
        NO_PROXY: "127.0.0.1,localhost",
        no_proxy: "127.0.0.1,localhost",
      },
    });
  });

  afterAll(async () => {
    await desktop?.close();
    await close(proxy);
    await close(front);
    await double?.close();
    await localDouble?.close();
    if (certDir) rmSync(certDir, { recursive: true, force: true });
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

  // Fills a field as typing would end (one input event), without WebDriver's key-by-key typing,
  // which is slow on a busy machine and not what these tests are about.
  async function fill(css: string, text: string): Promise<void> {
    await desktop.session.execute(
      `const [css, text] = arguments;
       const field = document.querySelector(css);
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, text);
       field.dispatchEvent(new Event("input", { bubbles: true }));`,
      css,
      text,
    );
  }

  async function connect(type: "Local" | "Cluster", endpoint: string, apiKey = ""): Promise<void> {
    const { session } = desktop;
    const option = await session.execute<Record<string, string>>(
      "return [...document.querySelectorAll('.connection-type-option')].find((o) => o.textContent.trim() === arguments[0])",
      type,
    );
    await session.click(Object.values(option)[0]);
    await fill("#endpoint", endpoint);
    if (type === "Cluster") await fill("#apiKey", apiKey);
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
    expect(tunnels).toEqual([`${CLUSTER_HOST}:443`]);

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
    const tunnelsBefore = tunnels.length;
    await connect("Local", localDouble.url);
    expect(await connectionError()).toBeNull();
    expect(await classNames()).toEqual(["Article", "Note"]);
    const seen = await requestsSeen(localDouble);
    expect(seen.length).toBeGreaterThan(0);
    for (const request of seen) {
      expect(request.headers["user-agent"]).toEqual(expect.any(String));
      expect(request.headers.origin).toBe("korvane://localhost");
    }
    expect(tunnels.length).toBe(tunnelsBefore);
  });

  it("fetches an https loopback endpoint from the page itself, not through the bridge", async () => {
    await forgetRequests();
    const tunnelsBefore = tunnels.length;
    const connectionsBefore = frontConnections;
    await connect("Local", `https://127.0.0.1:${frontPort}`);
    // The web view went to the TLS front directly. It does not trust the test CA (only the
    // bridge of the automation build does), so any request that reached the double was made by
    // the web view, with its own headers, and none came through the bridge.
    expect(frontConnections).toBeGreaterThan(connectionsBefore);
    expect(tunnels.length).toBe(tunnelsBefore);
    for (const request of await requestsSeen()) {
      expect(request.headers["user-agent"]).toEqual(expect.any(String));
    }
  });
});
