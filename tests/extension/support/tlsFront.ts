// A cloud cluster's TLS end on loopback: HTTPS for the given host names, with a certificate from the
// build's test CA, passing every request on to the double and its answer back without the double's CORS
// headers, as a cluster that admits no browser origin would. It keeps a log of what it was sent.
import { execFileSync } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { request as httpRequest, type IncomingHttpHeaders } from "node:http";
import { createServer } from "node:https";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { TEST_CA_DIR } from "./paths";

export interface FrontRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
}

export interface TlsFront {
  port: number;
  readonly requests: FrontRequest[];
  close(): Promise<void>;
}

const CA_PEM = join(TEST_CA_DIR, "ca.pem");

// The test CA's public key hash as Chromium's --ignore-certificate-errors-spki-list takes it: a chain
// that holds a certificate with this key is accepted though no root the browser knows signed it.
export function testCaSpkiHash(): string {
  const spki = new X509Certificate(readFileSync(CA_PEM)).publicKey.export({ type: "spki", format: "der" });
  return createHash("sha256").update(spki).digest("base64");
}

function issueCertificate(hosts: string[]): { cert: string; key: string } {
  const dir = mkdtempSync(join(tmpdir(), "korvane-extension-front-"));
  try {
    execFileSync("openssl", [
      "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
      "-CA", CA_PEM, "-CAkey", join(TEST_CA_DIR, "ca.key"), "-subj", `/CN=${hosts[0]}`,
      "-addext", `subjectAltName=${hosts.map((host) => "DNS:" + host).join(",")}`,
      "-addext", "basicConstraints=critical,CA:FALSE", "-addext", "extendedKeyUsage=serverAuth",
      "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem"),
    ], { stdio: "pipe", timeout: 20_000 });
    // The chain carries the CA, so the browser finds the trusted key in it.
    return { cert: readFileSync(join(dir, "cert.pem"), "utf8") + readFileSync(CA_PEM, "utf8"), key: readFileSync(join(dir, "key.pem"), "utf8") };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function withoutCors(headers: IncomingHttpHeaders): IncomingHttpHeaders {
  return Object.fromEntries(Object.entries(headers).filter(([name]) => !name.toLowerCase().startsWith("access-control-")));
}

export async function startTlsFront(hosts: string[], doublePort: number): Promise<TlsFront> {
  const requests: FrontRequest[] = [];
  const server = createServer(issueCertificate(hosts), (incoming, outgoing) => {
    requests.push({ method: incoming.method ?? "", path: incoming.url ?? "", headers: incoming.headers });
    const forwarded = httpRequest(
      { host: "127.0.0.1", port: doublePort, method: incoming.method, path: incoming.url, headers: incoming.headers },
      (answer) => {
        outgoing.writeHead(answer.statusCode ?? 502, withoutCors(answer.headers));
        answer.pipe(outgoing);
      },
    );
    forwarded.on("error", () => outgoing.destroy());
    incoming.pipe(forwarded);
  });
  server.on("tlsClientError", () => undefined);
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  return {
    port: (server.address() as AddressInfo).port,
    requests,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
