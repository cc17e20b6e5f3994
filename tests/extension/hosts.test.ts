// Hosts that send no CORS headers, reached from the extension's page: a cloud cluster under weaviate.cloud
// and another host, both mapped to a TLS front of the double. The extension's host permission lets the
// page's own request to the cluster through, where a plain web page in the same browser is refused by the
// origin policy; a host outside the permissions gets the site-access message.
import { createServer, type IncomingMessage } from "node:http";
import type { AddressInfo } from "node:net";
import { describe, expect, it } from "vitest";
import { CLUSTER_HOST, CLUSTER_KEY } from "../e2e/support/cluster";
import { unusedPort } from "../e2e/support/ports";
import { classNames, connect, sel } from "../e2e/support/workbench";
import { useExtensionRig } from "./support/rig";

const OTHER_HOST = "weaviate.example.test";
const rig = useExtensionRig({ double: { apiKey: CLUSTER_KEY }, tlsHosts: [CLUSTER_HOST, OTHER_HOST] });
const SCHEMA_URL = `https://${CLUSTER_HOST}/v1/schema`;
const KEY_HEADERS = { Authorization: "Bearer " + CLUSTER_KEY, "X-Weaviate-Api-Key": CLUSTER_KEY };

// The outcome of a fetch of the cluster's schema with both key headers, as the page's script makes it.
const fetchSchema = ([url, headers]: [string, Record<string, string>]) =>
  fetch(url, { headers }).then(
    (response) => `${response.status}`,
    (failure: unknown) => String(failure),
  );

describe("a cluster under weaviate.cloud without CORS headers", () => {
  it("connects in Cluster mode with the key in both headers, straight from the page", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { type: "Cluster", endpoint: CLUSTER_HOST, apiKey: CLUSTER_KEY });
    expect(await page.locator(sel.connectionError).count()).toBe(0);
    expect(await classNames(page)).toEqual(expect.arrayContaining(["Article", "Note"]));
    // No preflight: the host permission takes the requests out of the origin policy (the schema, then
    // the server's version and what the key may do).
    await expect
      .poll(() => rig.front.requests.map((request) => `${request.method} ${request.path}`))
      .toEqual(["GET /v1/schema", "GET /v1/meta", "GET /v1/users/own-info"]);
    expect(rig.front.requests[0].headers).toMatchObject({ authorization: "Bearer " + CLUSTER_KEY, "x-weaviate-api-key": CLUSTER_KEY });
  });

  it("answers the extension's page, and refuses a plain page in the same browser the same request", async () => {
    const extensionPage = await rig.openWorkbench();
    const plainPage = await rig.browser.context.newPage();
    await plainPage.goto(rig.doubleUrl + "/v1/.well-known/live");
    expect(await extensionPage.evaluate(fetchSchema, [SCHEMA_URL, KEY_HEADERS])).toBe("200");
    expect(await plainPage.evaluate(fetchSchema, [SCHEMA_URL, KEY_HEADERS])).toBe("TypeError: Failed to fetch");
    // The plain page got through TLS to the front: its preflight, not the certificate, was refused.
    expect(rig.front.requests.map((request) => `${request.method} ${request.path}`)).toEqual(["GET /v1/schema", "OPTIONS /v1/schema"]);
  });
});

describe("a failed connect from the extension's page", () => {
  const cases: [string, () => Promise<string>, string][] = [
    [
      "a host outside the permissions",
      async () => `https://${OTHER_HOST}`,
      `The extension may not reach ${OTHER_HOST} yet. Allow it when the browser asks, or add it under the extension's site access.`,
    ],
    [
      "a loopback port where nothing listens",
      async () => `http://127.0.0.1:${await unusedPort()}`,
      "Failed to fetch. Check local endpoint and whether Weaviate is running.",
    ],
  ];
  it.each(cases)("to %s says why", async (_, endpoint, message) => {
    const page = await rig.openWorkbench();
    await connect(page, { type: "Local", endpoint: await endpoint() });
    expect(await page.locator(sel.connectionError).allTextContents()).toEqual([message]);
  });
});

describe("a cluster that answers with a redirect to this machine", () => {
  // A server on loopback that would take whatever reaches it, from any origin.
  async function loopbackServer(): Promise<{ url: string; requests: IncomingMessage[]; close(): void }> {
    const requests: IncomingMessage[] = [];
    const server = createServer((request, response) => {
      requests.push(request);
      response.writeHead(200, { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" });
      response.end('{"classes":[]}');
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    return { url: `http://localhost:${(server.address() as AddressInfo).port}`, requests, close: () => server.close() };
  }

  it.each(["GET", "DELETE"])("sends nothing there for a %s with the key, and says why", async (method) => {
    const elsewhere = await loopbackServer();
    try {
      const page = await rig.openWorkbench();
      await connect(page, { type: "Cluster", endpoint: CLUSTER_HOST, apiKey: CLUSTER_KEY });
      expect(await page.locator(sel.connectionError).count()).toBe(0);
      await rig.double.fault({ method, path: "/v1/", times: 5, status: 307, headers: { Location: elsewhere.url + "/v1/schema" } });
      await page.locator(".tabs button", { hasText: /^REST$/ }).click();
      await page.selectOption(".rest-method", method);
      await page.fill(".rest-path", "/v1/schema/Note");
      await page.click(".rest-send");
      await expect
        .poll(() => page.locator(".rest-console .error-message").allTextContents())
        .toEqual(["The server answered with a redirect, which the workbench does not follow."]);
      expect(rig.front.requests.map((request) => `${request.method} ${request.path}`)).toContain(`${method} /v1/schema/Note`);
      expect(elsewhere.requests).toEqual([]);
    } finally {
      elsewhere.close();
    }
  });
});
