// A cloud-named cluster for the desktop program: the Weaviate double behind a local TLS front that
// answers for a host under weaviate.cloud (its certificate issued by the build's test CA, which the
// automation program trusts), and the CONNECT proxy that HTTPS_PROXY names, which resolves names under
// weaviate.cloud (and the front's own host, which may be any name) to the front and refuses everything else.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { createServer as createHttpServer, type Server as HttpServer } from "node:http";
import { connect as connectTcp, type AddressInfo, type Socket } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { createServer as createTlsServer, type Server as TlsServer } from "node:tls";
import { automationBinary } from "./paths";
import { startDesktop, type Desktop } from "./desktop";

// The build's test CA sits beside the program's build folder (CMAKE_BINARY_DIR/test-ca).
const caDir = path.join(path.dirname(realpathSync.native(automationBinary)), "..", "test-ca");
export const haveTestCa = existsSync(path.join(caDir, "ca.key"));

// Who signs the front's certificate: the build's test CA, or a root made for the front alone, which
// nothing trusts (as a company's private CA would be).
export type FrontSigner = "test-ca" | "private-ca";

function issueCertificate(dir: string, host: string, signer: FrontSigner): { cert: Buffer; key: Buffer } {
  const file = (name: string) => path.join(dir, name);
  writeFileSync(
    file("ext.cnf"),
    `subjectAltName=DNS:${host},IP:127.0.0.1\nbasicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n`,
  );
  const openssl = (...args: string[]) => execFileSync("openssl", args, { stdio: "pipe", timeout: 20_000 });
  let ca = { cert: path.join(caDir, "ca.pem"), key: path.join(caDir, "ca.key") };
  if (signer === "private-ca") {
    ca = { cert: file("private-ca.pem"), key: file("private-ca.key") };
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
      "-keyout", ca.key, "-out", ca.cert, "-subj", "/CN=Korvane private test root", "-days", "2",
      "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign");
  }
  openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-keyout", file("key.pem"), "-out", file("req.csr"), "-subj", `/CN=${host}`);
  openssl("x509", "-req", "-in", file("req.csr"), "-CA", ca.cert,
    "-CAkey", ca.key, "-set_serial", String(Date.now()), "-days", "2",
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

function close(server: HttpServer | TlsServer): Promise<void> {
  return new Promise((resolve) => server.close(() => resolve()));
}

export interface CloudFront {
  readonly frontPort: number;
  readonly proxyPort: number;
  // Connections the TLS front has taken, and the CONNECT targets the proxy was asked for.
  readonly frontConnections: number;
  readonly tunnels: readonly string[];
  close(): Promise<void>;
}

// `host` is the cloud name the certificate is for; `targetPort` the double's port on loopback.
async function startCloudFront(host: string, targetPort: number, signer: FrontSigner): Promise<CloudFront> {
  const certDir = mkdtempSync(path.join(tmpdir(), "korvane-cloud-front-"));
  const tunnels: string[] = [];
  let frontConnections = 0;
  const front = createTlsServer({ ...issueCertificate(certDir, host, signer), ALPNProtocols: ["http/1.1"] }, (socket) => {
    pipeBoth(socket, connectTcp(targetPort, "127.0.0.1"));
  });
  front.on("connection", () => frontConnections++);
  front.on("tlsClientError", () => undefined);
  const frontPort = await listen(front);
  const proxy = createHttpServer((_request, response) => response.writeHead(405).end());
  proxy.on("connect", (request, client: Socket, head: Buffer) => {
    const target = request.url ?? "";
    tunnels.push(target);
    if (target !== `${host}:443` && !/^[a-z0-9.-]+\.weaviate\.cloud:443$/.test(target)) {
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
  return {
    frontPort,
    proxyPort,
    get frontConnections() {
      return frontConnections;
    },
    tunnels,
    async close() {
      await close(proxy);
      await close(front);
      rmSync(certDir, { recursive: true, force: true });
    },
  };
}

// The program's environment: HTTPS through the proxy, loopback directly.
function proxiedEnv(front: CloudFront): NodeJS.ProcessEnv {
  return {
    ...process.env,
    HTTPS_PROXY: `http://127.0.0.1:${front.proxyPort}`,
    NO_PROXY: "127.0.0.1,localhost",
    no_proxy: "127.0.0.1,localhost",
  };
}

export interface CloudDesktop {
  readonly cloud: CloudFront;
  readonly desktop: Desktop;
  close(): Promise<void>;
}

// The program behind the proxy, with the cloud name answered by the double on `targetPort`.
export async function startCloudDesktop(
  host: string,
  targetPort: number,
  signer: FrontSigner = "test-ca",
): Promise<CloudDesktop> {
  const cloud = await startCloudFront(host, targetPort, signer);
  try {
    const desktop = await startDesktop({ env: proxiedEnv(cloud) });
    return {
      cloud,
      desktop,
      async close() {
        await desktop.close();
        await cloud.close();
      },
    };
  } catch (failure) {
    await cloud.close();
    throw failure;
  }
}
