// The consoles in Chromium against the Weaviate double: the REST console's requests and answers (also
// with GraphQL switched off).
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { connect, tab } from "./support/workbench";

const NOTE_ID = "00000000-0000-4000-8000-000000000001";
const MISSING_ID = "00000000-0000-4000-8000-0000000000ff";

const SEED = {
  classes: [{ class: "Note", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }] }],
  objects: [{ class: "Note", id: NOTE_ID, properties: { title: "alpha note" } }],
};

const rest = {
  method: ".rest-method",
  path: ".rest-path",
  body: ".rest-body",
  send: ".rest-send",
  status: ".rest-status",
  headers: ".rest-headers",
  response: ".rest-response",
  error: ".rest-console .error-message",
};

const rig = useWorkbenchRig({ seed: SEED, profile: "1.39" });

async function openRest(): Promise<Page> {
  const page = await rig.openWorkbench();
  await connect(page, { endpoint: rig.doubleUrl });
  await tab(page, "REST").click();
  await page.locator(rest.path).waitFor();
  return page;
}

// Presses Send and waits until the answer (or the failure) is shown.
async function send(page: Page): Promise<void> {
  await page.click(rest.send);
  await page.locator(`${rest.send}:not([disabled])`, { hasText: /^Send$/ }).waitFor();
}

async function request(page: Page, method: string, path: string, body?: string): Promise<void> {
  await page.selectOption(rest.method, method);
  await page.fill(rest.path, path);
  if (body !== undefined) await page.fill(rest.body, body);
  await send(page);
}

// What the double holds, asked directly.
async function stored(path: string): Promise<{ status: number; body: unknown }> {
  const response = await fetch(rig.doubleUrl + path, { signal: AbortSignal.timeout(10_000) });
  return { status: response.status, body: response.status === 200 ? await response.json() : undefined };
}

async function shownJson(page: Page): Promise<unknown> {
  return JSON.parse(await page.locator(rest.response).textContent() ?? "");
}

async function consoleRequests(method: string): Promise<string[]> {
  return (await rig.double.requests()).filter((r) => r.method === method).map((r) => r.path);
}

describe("the REST console", () => {
  it("is a tab after GraphQL, loaded when first opened, asking for /v1/meta by default", async () => {
    const page = await rig.openWorkbench();
    const scripts: string[] = [];
    page.on("request", (sent) => void (sent.url().endsWith(".js") && scripts.push(sent.url().split("/").pop()!)));
    await connect(page, { endpoint: rig.doubleUrl });
    expect(scripts.filter((name) => name.startsWith("rest-"))).toStrictEqual([]);
    expect(await page.locator(".tabs button").allTextContents()).toContain("REST");
    expect((await page.locator(".tabs button").allTextContents()).slice(4, 6)).toStrictEqual(["graphql", "REST"]);
    await tab(page, "REST").click();
    expect(await page.inputValue(rest.path)).toBe("/v1/meta");
    expect(scripts.filter((name) => name.startsWith("rest-"))).toHaveLength(1);
    expect(await page.inputValue(rest.method)).toBe("GET");
    expect(await page.locator(rest.body).count()).toBe(0);
    await send(page);
    expect(await page.textContent(rest.status)).toMatch(/^200 OK · \d+ ms · \d+(\.\d)? (B|KB)$/);
    expect(await shownJson(page)).toMatchObject({ version: "1.39.9" });
    expect(await page.locator(rest.error).count()).toBe(0);
  });

  it("shows the headers only when asked", async () => {
    const page = await openRest();
    await send(page);
    const headers = page.locator(rest.headers);
    expect(await headers.getAttribute("open")).toBeNull();
    expect(await page.locator(`${rest.headers} dt`, { hasText: "content-type" }).isVisible()).toBe(false);
    await headers.locator("summary").click();
    expect(await page.locator(`${rest.headers} dt`, { hasText: "content-type" }).isVisible()).toBe(true);
  });

  it("gets, creates, patches and deletes objects", async () => {
    const page = await openRest();
    await request(page, "GET", `/v1/objects/Note/${NOTE_ID}`);
    expect(await shownJson(page)).toMatchObject({ id: NOTE_ID, class: "Note", properties: { title: "alpha note" } });

    const created = "00000000-0000-4000-8000-000000000002";
    await request(page, "POST", "/v1/objects", `{\n  "class": "Note",\n  "id": "${created}",\n  "properties": { "title": "made here" }\n}`);
    expect(await page.textContent(rest.status)).toMatch(/^200 OK/);
    expect(await stored(`/v1/objects/Note/${created}`)).toMatchObject({ status: 200, body: { properties: { title: "made here" } } });

    await request(page, "PATCH", `/v1/objects/Note/${created}`, '{"class": "Note", "properties": {"title": "patched"}}');
    expect(await page.textContent(rest.status)).toMatch(/^204 No Content · \d+ ms · 0 B$/);
    expect(await stored(`/v1/objects/Note/${created}`)).toMatchObject({ body: { properties: { title: "patched" } } });

    await request(page, "DELETE", `/v1/objects/Note/${created}`);
    expect(await page.textContent(rest.status)).toMatch(/^204 No Content/);
    expect((await stored(`/v1/objects/Note/${created}`)).status).toBe(404);
    expect(await consoleRequests("PATCH")).toStrictEqual([`/v1/objects/Note/${created}`]);
  });

  it.each([
    ["GET", `/v1/objects/Note/${MISSING_ID}`, undefined, "404 Not Found"],
    ["POST", "/v1/objects", '{"class": "Note", "id": "not-a-uuid"}', "422 Unprocessable Entity"],
  ])("shows a %s %s refused with its body", async (method, path, body, status) => {
    const page = await openRest();
    await request(page, method, path, body);
    expect(await page.textContent(rest.error)).toBe("Weaviate returned " + status);
    expect(await page.textContent(rest.status)).toMatch(new RegExp("^" + status + " · "));
    const direct = await fetch(rig.doubleUrl + path, { method, body, headers: { "content-type": "application/json" } });
    const directText = await direct.text();
    expect(await page.textContent(rest.response)).toBe(directText === "" ? "" : JSON.stringify(JSON.parse(directText), null, 2));
  });

  it("refuses a body that is not JSON and sends nothing", async () => {
    const page = await openRest();
    await rig.double.clearRequests();
    await page.selectOption(rest.method, "POST");
    await page.fill(rest.path, "/v1/objects");
    await page.fill(rest.body, '{"class": "Note",}');
    await page.click(rest.send);
    await page.locator(rest.error).waitFor();
    expect(await page.textContent(rest.error)).toMatch(/^Body is not valid JSON: \S/);
    expect(await consoleRequests("POST")).toStrictEqual([]);
    expect(await page.locator(rest.status).count()).toBe(0);
  });

  it("searches through REST Search with GraphQL switched off", async () => {
    await rig.double.setGraphql(false);
    const page = await openRest();
    await request(page, "POST", "/v1/search/Note/bm25", '{"query": "alpha", "limit": 10, "returnProperties": ["title"]}');
    expect(await page.textContent(rest.status)).toMatch(/^200 OK/);
    expect(await shownJson(page)).toMatchObject({ results: [{ id: NOTE_ID, properties: { title: "alpha note" } }] });
  });
});
