// The consoles in Chromium against the Weaviate double: the REST console's requests and answers (also
// with GraphQL switched off), Ctrl+Enter, the history, copy as curl, and the suggestion lists.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { connect, tab } from "./support/workbench";
import { CLUSTER_HOST } from "./support/cluster";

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

const gql = {
  editor: ".query-grid textarea",
  run: ".query-grid .panel-title button",
  result: ".query-grid pre",
};

const console_ = {
  history: ".console-history .history-item",
  copy: ".copy-curl",
  note: ".copy-note",
  list: ".completion-list",
  items: ".completion-list .completion-item",
};

const rig = useWorkbenchRig({ seed: SEED, profile: "1.39", restSearch: "on", grpcWeb: false });

// Connects to the double and opens the tab; resolves once its panel shows `ready`.
async function openTab(name: string, ready: string): Promise<Page> {
  const page = await rig.openWorkbench();
  await connect(page, { endpoint: rig.doubleUrl });
  await tab(page, name).click();
  await page.locator(ready).waitFor();
  return page;
}

const openRest = () => openTab("REST", rest.path);
const openGraphql = () => openTab("graphql", gql.editor);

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

async function graphqlPosts(): Promise<string[]> {
  return (await rig.double.requests()).filter((r) => r.method === "POST" && r.path === "/v1/graphql").map((r) => r.body ?? "");
}

describe("Ctrl+Enter", () => {
  it.each([rest.path, rest.body, rest.method])("sends the REST request from %s", async (field) => {
    const page = await openRest();
    await page.selectOption(rest.method, "POST");
    await page.fill(rest.path, "/v1/search/Note/bm25");
    await page.fill(rest.body, '{"query": "alpha"}');
    await page.focus(field);
    await page.keyboard.press("Control+Enter");
    await page.locator(rest.status).waitFor();
    expect(await page.textContent(rest.status)).toMatch(/^200 OK/);
    expect(await page.inputValue(rest.body)).toBe('{"query": "alpha"}');
  });

  it("runs the GraphQL query from the editor without adding a line", async () => {
    const page = await openGraphql();
    const query = "{ Get { Note { title } } }";
    await page.fill(gql.editor, query);
    await page.focus(gql.editor);
    await page.keyboard.press("Control+Enter");
    await page.locator(gql.result, { hasText: "alpha note" }).waitFor();
    expect(await graphqlPosts()).toStrictEqual([JSON.stringify({ query })]);
    expect(await page.inputValue(gql.editor)).toBe(query);
  });
});

describe("the history", () => {
  it("lists the REST runs newest first and puts one back without sending it", async () => {
    const page = await openRest();
    await request(page, "GET", `/v1/objects/Note/${MISSING_ID}`);
    await request(page, "POST", "/v1/search/Note/bm25", '{"query": "alpha"}');
    const items = page.locator(console_.history);
    expect(await items.count()).toBe(2);
    expect(await items.nth(0).locator(".history-title").textContent()).toBe("POST /v1/search/Note/bm25");
    expect(await items.nth(0).locator(".history-status").textContent()).toBe("200");
    expect(await items.nth(1).locator(".history-title").textContent()).toBe(`GET /v1/objects/Note/${MISSING_ID}`);
    expect(await items.nth(1).locator(".history-status").textContent()).toBe("404");
    expect(await items.nth(1).locator("time").textContent()).toMatch(/^\d\d:\d\d:\d\d$/);
    const sent = (await rig.double.requests()).length;
    await items.nth(1).click();
    expect(await page.inputValue(rest.method)).toBe("GET");
    expect(await page.inputValue(rest.path)).toBe(`/v1/objects/Note/${MISSING_ID}`);
    await items.nth(0).click();
    expect(await page.inputValue(rest.body)).toBe('{"query": "alpha"}');
    expect((await rig.double.requests()).length).toBe(sent);
  });

  it("lists the GraphQL runs by their first line and puts one back without running it", async () => {
    const page = await openGraphql();
    const first = "{\n  Get { Note { title } }\n}";
    await page.fill(gql.editor, first);
    await page.click(gql.run);
    await page.locator(console_.history).waitFor();
    await page.fill(gql.editor, "{ Get { Nope { x } } }");
    await page.click(gql.run);
    await page.locator(console_.history).nth(1).waitFor();
    expect(await page.locator(`${console_.history} .history-title`).allTextContents()).toStrictEqual([
      "{ Get { Nope { x } } }",
      "{",
    ]);
    await page.fill(gql.editor, "edited");
    await page.locator(console_.history).nth(1).click();
    expect(await page.inputValue(gql.editor)).toBe(first);
    expect(await graphqlPosts()).toHaveLength(2);
  });
});

describe("copy as curl", () => {
  const KEY = "secret-console-key";
  // A double of its own that wants the key.
  const keyed = useWorkbenchRig({ seed: SEED, profile: "1.39", apiKey: KEY });

  // Connects to the cluster name with a key; the clipboard may be read back.
  async function openOnCluster(tabName: string): Promise<Page> {
    const page = await keyed.openWorkbench({ cluster: true });
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await connect(page, { type: "Cluster", endpoint: CLUSTER_HOST, apiKey: KEY });
    await tab(page, tabName).click();
    return page;
  }

  async function copied(page: Page): Promise<string> {
    await page.click(console_.copy);
    await page.locator(console_.note, { hasText: /^Copied$/ }).waitFor();
    return page.evaluate(() => navigator.clipboard.readText());
  }

  it("copies the REST request with the key as $WEAVIATE_API_KEY", async () => {
    const page = await openOnCluster("REST");
    await page.selectOption(rest.method, "POST");
    await page.fill(rest.path, "/v1/objects");
    await page.fill(rest.body, `{"class": "Note", "properties": {"title": "it's $HOME and \`id\`"}}`);
    expect(await copied(page)).toBe(
      `curl --globoff -X POST 'https://${CLUSTER_HOST}/v1/objects' -H 'Content-Type: application/json'` +
        ` -H 'Authorization: Bearer '"$WEAVIATE_API_KEY" -H 'X-Weaviate-Api-Key: '"$WEAVIATE_API_KEY"` +
        ` --data-raw '{"class":"Note","properties":{"title":"it'\\''s $HOME and \`id\`"}}'`,
    );
  });

  it("copies the GraphQL query, never the key", async () => {
    const page = await openOnCluster("graphql");
    await page.fill(gql.editor, "{ Get { Note { title } } }");
    const command = await copied(page);
    expect(command).not.toContain(KEY);
    expect(command).toBe(
      `curl --globoff -X POST 'https://${CLUSTER_HOST}/v1/graphql' -H 'Content-Type: application/json'` +
        ` -H 'Authorization: Bearer '"$WEAVIATE_API_KEY" -H 'X-Weaviate-Api-Key: '"$WEAVIATE_API_KEY"` +
        ` --data-raw '{"query":"{ Get { Note { title } } }"}'`,
    );
  });

  it("says why a request with a broken body cannot be copied", async () => {
    const page = await openOnCluster("REST");
    await page.selectOption(rest.method, "PUT");
    await page.fill(rest.body, "{");
    await page.click(console_.copy);
    expect(await page.locator(console_.note).textContent()).toMatch(/^Body is not valid JSON: /);
  });
});

describe("completion", () => {
  it("offers the routes for the typed path and takes one by the keys", async () => {
    const page = await openRest();
    await page.fill(rest.path, "");
    await page.type(rest.path, "/v1/schema/N");
    expect(await page.locator(console_.items).allTextContents()).toStrictEqual([
      "GET /v1/schema/Note",
      "GET /v1/schema/Note/tenants",
      "GET /v1/schema/Note/shards",
    ]);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    expect(await page.inputValue(rest.path)).toBe("/v1/schema/Note/tenants");
    expect(await page.locator(console_.list).count()).toBe(0);
    expect(await page.locator(rest.status).count()).toBe(0);
    await page.type(rest.path, "x");
    await page.keyboard.press("Escape");
    expect(await page.locator(console_.list).count()).toBe(0);
    expect(await page.inputValue(rest.path)).toBe("/v1/schema/Note/tenantsx");
  });

  it("takes a search route by the mouse, with its method and body template, and Tab", async () => {
    const page = await openRest();
    await page.fill(rest.path, "");
    await page.type(rest.path, "/v1/search/Note/b");
    await page.locator(console_.items, { hasText: "bm25" }).click();
    expect(await page.inputValue(rest.method)).toBe("POST");
    expect(await page.inputValue(rest.path)).toBe("/v1/search/Note/bm25");
    expect(JSON.parse(await page.inputValue(rest.body))).toStrictEqual({ query: "", limit: 10 });
    await page.fill(rest.path, "");
    await page.type(rest.path, "/v1/me");
    await page.keyboard.press("Tab");
    expect(await page.inputValue(rest.path)).toBe("/v1/meta");
    expect(await page.inputValue(rest.method)).toBe("GET");
  });

  it("offers class names, then the class's properties, in the GraphQL editor", async () => {
    const page = await openGraphql();
    await page.fill(gql.editor, "");
    await page.type(gql.editor, "{ Get { N");
    expect(await page.locator(console_.list).count()).toBe(0);
    await page.type(gql.editor, "o");
    expect(await page.locator(console_.items).allTextContents()).toStrictEqual(["Note"]);
    await page.keyboard.press("Enter");
    await page.type(gql.editor, " { ti");
    expect(await page.locator(console_.items).allTextContents()).toStrictEqual(["title"]);
    await page.locator(console_.items).first().click();
    await page.type(gql.editor, " _ad");
    await page.keyboard.press("Tab");
    expect(await page.inputValue(gql.editor)).toBe("{ Get { Note { title _additional");
  });
});
