// A server of another origin on loopback that answers every request alike and records its path:
// what the page must not reach, or may only fetch.
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";

export interface Elsewhere {
  base: string;
  /** The paths requested so far; the tests may empty it. */
  requests: string[];
  close(): Promise<void>;
}

export async function startElsewhere(headers: Record<string, string>, body: string): Promise<Elsewhere> {
  const requests: string[] = [];
  const server = createServer((request, response) => {
    requests.push(request.url ?? "");
    response.writeHead(200, { ...headers, "Access-Control-Allow-Origin": "*" });
    response.end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", () => resolve()));
  return {
    base: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    requests,
    close: () => {
      // WebKit may have connected ahead for a clicked link without sending anything.
      server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}
