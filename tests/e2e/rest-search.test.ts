// Search on servers with GraphQL switched off, in Chromium against the Weaviate double: the fallback to
// the REST Search API and the choice remembered per connection, results that can be edited and deleted,
// failures, a server with neither API, the GraphQL console's note; and where GraphQL answers, nothing else.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import type { LoggedRequest } from "./support/double";
import { chooseClass, connect, sel, tab } from "./support/workbench";
import { CLUSTER_HOST, CLUSTER_KEY } from "./support/cluster";
import {
  button,
  card,
  cardLabels,
  chooseMode,
  objectsSel as obj,
  openObjectsTab,
  settleAfter,
  shownObjects,
} from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.39", restSearch: "on", grpcWeb: false, classOrder: "stable" });

const NO_SEARCH_API =
  "This server offers no search API the workbench can use: GraphQL is switched off and the REST Search API is not available.";
const CONSOLE_NOTE = "This server has GraphQL switched off. The Objects tab searches through the REST Search API.";

// Article's value properties; its reference (author) is never asked for.
const ARTICLE_PROPERTIES = ["title", "body", "wordCount", "published", "createdAt", "tags"];

const console_ = {
  note: ".graphql-query > p.hint",
  run: ".graphql-query .panel-title button",
  error: ".graphql-result > .error-message",
};

// The test's own requests to the double are left out of what the page is said to send.
const PROBE = "x-rest-search-test-probe";

// The count each listing asks for, by GraphQL or REST.
const isCount = (r: LoggedRequest) =>
  r.path.startsWith("/v1/aggregate/") || r.path.endsWith("/Aggregate") || (r.body ?? "").startsWith('{"query":"{ Aggregate');

async function pageRequests(): Promise<LoggedRequest[]> {
  return (await rig.double.requests()).filter((r) => r.headers[PROBE] === undefined && r.method !== "OPTIONS" && !isCount(r));
}

// "POST /v1/graphql", "POST /v1/search/Article/bm25", ... in the order sent.
async function searchRequests(): Promise<string[]> {
  return (await pageRequests())
    .filter((r) => r.method === "POST" && (r.path === "/v1/graphql" || r.path.startsWith("/v1/search/")))
    .map((r) => `${r.method} ${r.path}`);
}

async function restBodies(): Promise<string[]> {
  return (await pageRequests()).filter((r) => r.path.startsWith("/v1/search/")).map((r) => r.body!);
}

// The double's own answer to a REST search, asked directly.
async function restAnswer(path: string, body: string): Promise<{ results: Array<{ id: string }> }> {
  const response = await fetch(rig.doubleUrl + path, {
    method: "POST",
    headers: { "content-type": "application/json", [PROBE]: "1" },
    body,
    signal: AbortSignal.timeout(10_000),
  });
  return (await response.json()) as { results: Array<{ id: string }> };
}

async function openWithGraphqlOff(className = "Article"): Promise<Page> {
  await rig.double.setGraphql(false);
  return openObjectsTab(rig, className);
}

// Searches with a click on Search and waits until the search has ended, its last request being `lastPath`.
async function search(page: Page, lastPath: string): Promise<void> {
  await settleAfter(page, "POST", lastPath, () => page.click(obj.search));
}

async function searchFor(page: Page, mode: string, text: string, lastPath: string): Promise<void> {
  await chooseMode(page, mode);
  await page.fill(obj.query, text);
  await search(page, lastPath);
}

async function openConsole(page: Page): Promise<void> {
  await tab(page, "graphql").click();
  await page.locator(console_.run).waitFor();
}

describe("with GraphQL switched off", () => {
  const modes = [
    ["Keyword", "bm25", '"query":"robots AI"', "score"],
    ["Hybrid", "hybrid", '"query":"robots AI","alpha":0.5', "score"],
    ["Semantic", "near-text", '"query":["robots AI"],"certainty":0.7', "distance"],
  ] as const;

  it.each(modes)("%s search asks GraphQL once, then runs through REST Search with cards that have ids", async (mode, route, head, metadata) => {
    const page = await openWithGraphqlOff();
    await searchFor(page, mode, "robots AI", `/v1/search/Article/${route}`);

    expect(await searchRequests()).toStrictEqual(["POST /v1/graphql", `POST /v1/search/Article/${route}`]);
    const [request] = (await pageRequests()).filter((r) => r.path.startsWith("/v1/search/"));
    expect(request.headers["content-type"]).toBe("application/json");
    const body = `{${head},"limit":10,"returnProperties":${JSON.stringify(ARTICLE_PROPERTIES)},"returnMetadata":["${metadata}"]}`;
    expect(request.body).toBe(body);

    const { results } = await restAnswer(request.path, body);
    expect(results.length).toBeGreaterThan(0);
    expect(await page.locator(obj.error).count()).toBe(0);
    expect(await shownObjects(page)).toStrictEqual(results.map((result) => ({ class: "Article", ...result })));
    expect(await cardLabels(page)).toStrictEqual(results.map((r) => r.id.slice(0, 8) + "…"));
    expect(await page.locator(`${obj.cards} .object-id`).evaluateAll((els) => els.map((el) => el.getAttribute("title")))).toStrictEqual(
      results.map((r) => r.id),
    );
    expect(await page.locator(`${obj.cards} button.obj-btn-edit:enabled`).count()).toBe(results.length);
    expect(await page.locator(`${obj.cards} button.obj-btn-danger-outline:enabled`).count()).toBe(results.length);
  });

  it("sends the text as typed, the chosen certainty and limit, and the first eight value properties", async () => {
    const page = await openWithGraphqlOff("Product");
    await chooseMode(page, "Semantic");
    await page.selectOption(obj.certainty, { label: "0.65" });
    await page.selectOption(obj.limit, "100");
    await page.fill(obj.query, 'say "hi" \\o/ ☃');
    await search(page, "/v1/search/Product/near-text");
    const [body] = await restBodies();
    expect(JSON.parse(body)).toStrictEqual({
      query: ['say "hi" \\o/ ☃'],
      certainty: 0.65,
      limit: 100,
      returnProperties: ["name", "description", "brand", "category", "color", "material", "size", "sku"],
      returnMetadata: ["distance"],
    });
  });

  it("remembers the choice for the connection: one refused GraphQL request, then REST Search only", async () => {
    const page = await openWithGraphqlOff();
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    await searchFor(page, "Hybrid", "space", "/v1/search/Article/hybrid");
    // Enter with a text of blanks still searches, with the text as typed.
    await page.fill(obj.query, "   ");
    await settleAfter(page, "POST", "/v1/search/Article/hybrid", () => page.press(obj.query, "Enter"));
    // A listing in between changes nothing.
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    await chooseClass(page, "Note");
    await searchFor(page, "Keyword", "milk", "/v1/search/Note/bm25");

    expect(await searchRequests()).toStrictEqual([
      "POST /v1/graphql",
      "POST /v1/search/Article/bm25",
      "POST /v1/search/Article/hybrid",
      "POST /v1/search/Article/hybrid",
      "POST /v1/search/Note/bm25",
    ]);
    expect(JSON.parse((await restBodies())[2]).query).toBe("   ");
  });

  it("forgets the choice on a new connect, and so does the console's note", async () => {
    const page = await openWithGraphqlOff();
    await openConsole(page);
    expect(await page.locator(console_.note).count()).toBe(0);
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    await openConsole(page);
    expect(await page.textContent(console_.note)).toBe(CONSOLE_NOTE);

    await connect(page, {});
    await openConsole(page);
    expect(await page.locator(console_.note).count()).toBe(0);
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    expect(await searchRequests()).toStrictEqual([
      "POST /v1/graphql",
      "POST /v1/search/Article/bm25",
      "POST /v1/graphql",
      "POST /v1/search/Article/bm25",
    ]);
  });

  it("shows the console's note under its heading, and a query there is still sent and answered", async () => {
    const page = await openWithGraphqlOff();
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    await openConsole(page);
    // Between the title row and the editor.
    const order = await page.locator(".graphql-query > *").evaluateAll((els) => els.map((el) => el.className || el.tagName));
    expect(order).toStrictEqual(["panel-title", "hint", "completion-anchor", "console-tools"]);
    await Promise.all([
      page.waitForResponse((r) => new URL(r.url()).pathname === "/v1/graphql"),
      page.click(console_.run),
    ]);
    await page.locator(console_.run, { hasText: /^Run query$/ }).waitFor();
    expect(await page.textContent(console_.error)).toBe("Weaviate returned 422 Unprocessable Entity");
    expect(await page.textContent(".graphql-result > pre")).toBe("Run a query to see results.");
    expect(await page.textContent(console_.note)).toBe(CONSOLE_NOTE);
  });

  it("edits and deletes a REST Search result under the searched class, showing it as the server now holds it", async () => {
    const page = await openWithGraphqlOff();
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    const [first] = (await shownObjects(page)) as Array<{ id: string; properties: Record<string, unknown>; lastUpdateTimeUnix: number }>;

    await button(card(page, 0), "Edit").click();
    const editor = card(page, 0).locator("textarea.object-edit-textarea");
    expect(JSON.parse(await editor.inputValue())).toStrictEqual(first.properties);
    await editor.fill('{"title": "Changed"}');
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator("pre.object-pre").waitFor();
    const patch = (await pageRequests()).filter((r) => r.method === "PATCH");
    expect(patch.map((r) => [r.path, r.body])).toStrictEqual([[`/v1/objects/Article/${first.id}`, '{"properties":{"title":"Changed"}}']]);
    const [edited] = (await shownObjects(page)) as Array<typeof first>;
    expect(edited.properties).toMatchObject({ ...first.properties, title: "Changed" });
    // Read again: the stored record with its times, also the reference the search result left out.
    expect(edited.lastUpdateTimeUnix).toEqual(expect.any(Number));

    await button(card(page, 0), "Delete").click();
    await button(card(page, 0), "Confirm delete").click();
    await page.locator(`${obj.cards} .object-id[title="${first.id}"]`).waitFor({ state: "detached" });
    const deletes = (await pageRequests()).filter((r) => r.method === "DELETE");
    expect(deletes.map((r) => r.path)).toStrictEqual([`/v1/objects/Article/${first.id}`]);
    const gone = await fetch(`${rig.doubleUrl}/v1/objects/Article/${first.id}`, { headers: { [PROBE]: "1" }, signal: AbortSignal.timeout(10_000) });
    expect(gone.status).toBe(404);
    expect(await page.locator(obj.error).count()).toBe(0);
  });

  it("shows the status line of a REST Search error, not the no-search-API message, for a collection gone", async () => {
    const page = await openWithGraphqlOff();
    const removed = await fetch(`${rig.doubleUrl}/v1/schema/Article`, { method: "DELETE", headers: { [PROBE]: "1" }, signal: AbortSignal.timeout(10_000) });
    expect(removed.ok).toBe(true);
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    expect(await page.textContent(obj.error)).toBe("Weaviate returned 404 Not Found");
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.isEnabled(obj.search)).toBe(true);
  });

  it.each([
    ["a status outside 200-299", { status: 503, reason: "Service Unavailable" }, "Weaviate returned 503 Service Unavailable"],
    // Chromium sends a request again, once, when a reused connection closes before any answer.
    ["a dropped connection", { drop: "before-head" as const, times: 2 }, "Failed to fetch"],
  ])("ends a REST search that meets %s with its message and the Search button free", async (_, fault, message) => {
    const page = await openWithGraphqlOff();
    await rig.double.fault({ ...fault, method: "POST", path: "/v1/search/" });
    await searchFor(page, "Hybrid", "robot", "/v1/search/Article/hybrid");
    expect(await page.textContent(obj.error)).toBe(message);
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.textContent(obj.search)).toBe("Search");
  });

  it.each([
    [
      "switched off",
      422,
      "Unprocessable Entity",
      '{"error":[{"message":"rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable"}]}',
    ],
  ])("says once and clearly that a server whose REST Search is %s offers no search API", async (_, status, reason, body) => {
    const page = await openWithGraphqlOff();
    await rig.double.fault({ method: "POST", path: "/v1/search/", status, reason, body, contentType: "application/json", times: 2 });
    await searchFor(page, "Keyword", "robot", "/v1/search/Article/bm25");
    expect(await page.textContent(obj.error)).toBe(NO_SEARCH_API);
    await search(page, "/v1/search/Article/bm25");
    expect(await page.textContent(obj.error)).toBe(NO_SEARCH_API);
    expect(await searchRequests()).toStrictEqual(["POST /v1/graphql", "POST /v1/search/Article/bm25", "POST /v1/search/Article/bm25"]);
    expect(await page.locator(obj.cards).count()).toBe(0);
  });
});

describe("where GraphQL answers", () => {
  it("searches through GraphQL only, with GraphQL-shaped results and no console note", async () => {
    const page = await openObjectsTab(rig, "Article");
    for (const mode of ["Keyword", "Hybrid", "Semantic"]) {
      await searchFor(page, mode, "robots AI", "/v1/graphql");
      const [first] = (await shownObjects(page)) as Array<{ _additional: { id: string } }>;
      expect(first).not.toHaveProperty("properties");
      expect((await cardLabels(page))[0]).toBe(first._additional.id.slice(0, 8) + "…");
    }
    const requests = (await pageRequests()).filter((r) => r.method === "POST");
    expect(requests.map((r) => r.path)).toStrictEqual(["/v1/graphql", "/v1/graphql", "/v1/graphql"]);
    expect(requests.map((r) => (JSON.parse(r.body!) as { query: string }).query.split("\n")[2])).toStrictEqual([
      '    Article(bm25: {query: "robots AI"}, limit: 10) {',
      '    Article(hybrid: {query: "robots AI", alpha: 0.5}, limit: 10) {',
      '    Article(nearText: {concepts: ["robots AI"], certainty: 0.7}, limit: 10) {',
    ]);
    await openConsole(page);
    expect(await page.locator(console_.note).count()).toBe(0);
  });

  it("shows the status line of a 422 that is not the GraphQL-off refusal, and does not turn to REST Search", async () => {
    const page = await openObjectsTab(rig, "Article");
    await rig.double.fault({
      method: "POST",
      path: "/v1/graphql",
      status: 422,
      reason: "Unprocessable Entity",
      contentType: "application/json",
      body: '{"error":[{"message":"no graphql provider present, this is most likely because no schema is present. Import a schema first!"}]}',
    });
    await searchFor(page, "Keyword", "robot", "/v1/graphql");
    expect(await page.textContent(obj.error)).toBe("Weaviate returned 422 Unprocessable Entity");
    await searchFor(page, "Keyword", "robot", "/v1/graphql");
    expect(await searchRequests()).toStrictEqual(["POST /v1/graphql", "POST /v1/graphql"]);
    expect(await page.locator(obj.error).count()).toBe(0);
  });
});

// A new Weaviate Cloud cluster: GraphQL off from the start, an API key, and the page's requests to the
// cluster host answered by the double.
describe("on a cloud cluster created without GraphQL", () => {
  const cloud = useWorkbenchRig({ apiKey: CLUSTER_KEY, graphql: false, profile: "1.39", restSearch: "on", grpcWeb: false, classOrder: "stable" });

  it("searches through REST Search with the key in both headers", async () => {
    const page = await cloud.openWorkbench({ cluster: true });
    await connect(page, { type: "Cluster", endpoint: CLUSTER_HOST, apiKey: CLUSTER_KEY });
    expect(await page.locator(sel.connectionError).count()).toBe(0);
    await chooseClass(page, "Article");
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    await searchFor(page, "Semantic", "space", "/v1/search/Article/near-text");

    const sent = (await cloud.double.requests()).filter((r) => r.method === "POST" && !isCount(r));
    // This cluster's release has no gRPC JSON road (404).
    expect(sent.map((r) => r.path)).toStrictEqual(["/v1/graphql", "/v1/grpc-web/weaviate.v1.Weaviate/Search", "/v1/search/Article/near-text"]);
    for (const request of sent) {
      expect(request.headers.authorization).toBe("Bearer " + CLUSTER_KEY);
      expect(request.headers["x-weaviate-api-key"]).toBe(CLUSTER_KEY);
    }
    expect(await page.locator(obj.error).count()).toBe(0);
    expect((await cardLabels(page)).length).toBeGreaterThan(0);
    expect((await cardLabels(page))[0]).toMatch(/^[0-9a-f]{8}…$/);
  });
});
