// A self-hosted Weaviate with API-key authentication, in Chromium against the Weaviate double started
// with a key: Local mode sends the key typed under "API key (optional)", and without one says what is
// missing. The key and the URI belong to the connection: edits wait for the next connect.
import { describe, expect, it } from "vitest";
import { useWorkbenchRig } from "./support/rig";
import { classNames, connect, pillTexts, sel } from "./support/workbench";

const KEY = "self-hosted-key";
const rig = useWorkbenchRig({ profile: "1.39", classOrder: "stable", apiKey: KEY });

// The page's own requests, without the browser's preflights.
const sentRequests = async () => (await rig.double.requests()).filter((request) => request.method !== "OPTIONS");

const NEEDS_KEY = "This server needs an API key. Enter it under API key (optional) and connect again.";

describe("Local mode with an API key", () => {
  it("offers the key field under the URI, and connects with the key in both headers", async () => {
    const page = await rig.openWorkbench();
    expect(await page.textContent("label[for=apiKey]")).toBe("API key (optional)");
    expect(await page.getAttribute(sel.apiKey, "placeholder")).toBe("Only for a server with API-key authentication");
    expect(await page.getAttribute(sel.apiKey, "type")).toBe("password");
    await page.fill(sel.apiKey, KEY);
    // The help text says what is sent once there is a key to send.
    expect(await page.locator(".connection-help").allTextContents()).toContain("Local mode sends your API key as Authorization Bearer and X-Weaviate-Api-Key.");
    await connect(page, { endpoint: rig.doubleUrl, apiKey: KEY });
    expect(await page.locator(sel.connectionError).count()).toBe(0);
    expect(await classNames(page)).toContain("Article");
    expect((await pillTexts(page))[0]).toBe("Connected");
    const requests = await sentRequests();
    expect(requests.length).toBeGreaterThan(0);
    for (const request of requests) {
      expect(request.headers.authorization).toBe("Bearer " + KEY);
      expect(request.headers["x-weaviate-api-key"]).toBe(KEY);
    }
  });

  it("without a key is refused with the status line, the server's reason and what to do", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    expect(await page.textContent(sel.connectionError)).toBe("Weaviate returned 401 Unauthorized");
    expect(await page.textContent("form.connection-panel .error-hint")).toBe(NEEDS_KEY);
    expect((await sentRequests())[0].headers).not.toHaveProperty("authorization");
  });

  it("with a wrong key says the key was not accepted", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl, apiKey: "wrong" });
    expect(await page.textContent("form.connection-panel .error-hint")).toBe("Weaviate did not accept this API key.");
  });

  it("keeps using the connected key and endpoint after the fields change, and says so until Connect", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl, apiKey: KEY });
    expect(await page.locator(".pending-note").count()).toBe(0);
    await page.fill(sel.apiKey, "typed-later");
    expect(await page.textContent(".pending-note")).toBe("Not applied until you connect again.");
    await page.fill(sel.apiKey, KEY);
    expect(await page.locator(".pending-note").count()).toBe(0);
    await page.fill(sel.endpoint, "http://127.0.0.1:9");
    expect(await page.textContent(".pending-note")).toBe("Not applied until you connect again.");
    await rig.double.clearRequests();
    await page.locator(".tabs button", { hasText: /^objects$/ }).click();
    await page.locator(".object-count").waitFor();
    const requests = await sentRequests();
    expect(requests.length).toBeGreaterThan(0);
    for (const request of requests) expect(request.headers.authorization).toBe("Bearer " + KEY);
  });
});
