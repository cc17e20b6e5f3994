// A Local endpoint that answers the REST console's POST with a redirect to another server on this
// machine: the page's own request (not the bridge: plain http on loopback) stops at the redirect, so the
// body never reaches the other server, and the console says why.
import { createServer, type IncomingMessage } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startWeaviateDouble, type WeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { pageRequestsTo, sendInRestConsole, typeText } from "./support/pageDriving";

describe("a redirect answered to the page in the desktop window", () => {
  let desktop: Desktop;
  let double: WeaviateDouble;
  const elsewhere: IncomingMessage[] = [];
  // Takes whatever reaches it, from any origin, as a careless local service would.
  const other = createServer((request, response) => {
    elsewhere.push(request);
    response.writeHead(200, { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*", "Access-Control-Allow-Methods": "*" });
    response.end("{}");
  });

  beforeAll(async () => {
    await new Promise<void>((resolve) => other.listen(0, "127.0.0.1", resolve));
    [double, desktop] = await Promise.all([startWeaviateDouble({ port: 0 }), startDesktop()]);
  });
  afterAll(async () => {
    other.close();
    await Promise.allSettled([desktop?.close(), double?.close()]);
  });

  const text = (css: string) =>
    desktop.session.execute<string | null>("const e = document.querySelector(arguments[0]); return e ? e.textContent : null", css);

  it("fails the request and sends nothing to the server the redirect names", async () => {
    const { session } = desktop;
    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return [...document.querySelectorAll('.tabs button')].some((b) => b.textContent === 'REST' && !b.disabled)", {
      timeoutMs: 20_000,
    });
    const target = `http://localhost:${(other.address() as AddressInfo).port}/v1/objects`;
    const faulted = await fetch(`${double.url}/__double/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ method: "POST", path: "/v1/objects", times: 1, status: 307, headers: { Location: target } }),
    });
    expect(faulted.ok).toBe(true);

    await sendInRestConsole(session, "POST", "/v1/objects", '{"class": "Note", "properties": {"title": "not for elsewhere"}}');
    await session.waitFor("return !!document.querySelector('.rest-console .error-message')", { timeoutMs: 20_000 });

    expect(await text(".rest-console .error-message")).toBe("The server answered with a redirect, which the workbench does not follow.");
    expect(await pageRequestsTo(double.url, "POST", "/v1/objects")).toHaveLength(1);
    // Give a followed redirect time to arrive before saying it did not.
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(elsewhere.map((request) => `${request.method} ${request.url}`)).toEqual([]);
  });
});
