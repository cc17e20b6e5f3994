// Searches on a server that answers as Weaviate 1.39 does, in Chromium against the Weaviate double: a
// class with two vectorized named vectors searched on each, and a REST Search API that is only partly
// there, or switched off, where GraphQL is off.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import type { LoggedRequest } from "./support/double";
import { sel } from "./support/workbench";
import { cardLabels, chooseMode, objectsSel as obj, openObjectsTab, settleAfter } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.39", restSearch: "on", grpcWeb: false });

const NO_SEARCH_API =
  "This server offers no search API the workbench can use: GraphQL is switched off and the REST Search API is not available.";
const TARGET_SELECT = `${sel.content} select.target-vector-select`;

async function post(path: string, body: unknown): Promise<void> {
  const response = await fetch(rig.doubleUrl + path, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(10_000),
  });
  expect(response.ok, `${path}: ${response.status} ${await response.text()}`).toBe(true);
}

const setRestSearch = (mode: "on" | "near-text-only" | "off") => post("/__double/rest-search", { mode });

const openObjects = (className: string) => openObjectsTab(rig, className);

async function search(page: Page, mode: string, text: string, path: string): Promise<void> {
  await chooseMode(page, mode);
  await page.fill(obj.query, text);
  await settleAfter(page, "POST", path, () => page.click(obj.search));
}

const searches = async (prefix: string): Promise<LoggedRequest[]> =>
  (await rig.double.requests()).filter((r) => r.method === "POST" && r.path.startsWith(prefix));

describe("a class with two vectorized named vectors", () => {
  // Created through the API, as a current client would: no class-level vectorizer.
  async function createDish(): Promise<void> {
    const module = (properties: string[]) => ({ "text2vec-transformers": { properties } });
    await post("/v1/schema", {
      class: "Dish",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "body", dataType: ["text"] },
      ],
      vectorConfig: {
        title_vec: { vectorizer: module(["title"]), vectorIndexType: "hnsw" },
        body_vec: { vectorizer: module(["body"]), vectorIndexType: "flat" },
      },
    });
    await post("/v1/batch/objects", {
      objects: [
        { class: "Dish", properties: { title: "Tomato soup", body: "Simmer tomatoes with bread" } },
        { class: "Dish", properties: { title: "Robot cake", body: "A cake shaped like a robot" } },
      ],
    });
  }

  it("searches on each target through GraphQL, then through REST Search where GraphQL is off", async () => {
    await createDish();
    // In the order the server lists them (Weaviate writes a map's keys sorted).
    const served = await fetch(rig.doubleUrl + "/v1/schema/Dish", { signal: AbortSignal.timeout(10_000) });
    const [first, second] = Object.keys(((await served.json()) as { vectorConfig: object }).vectorConfig);
    const page = await openObjects("Dish");
    // The count's GraphQL request is over, so that the searches' requests are told apart from it.
    await page.locator(`${sel.content} .object-count`).waitFor();
    await chooseMode(page, "Semantic");
    expect(await page.locator(`${TARGET_SELECT} option`).allTextContents()).toStrictEqual([first, second]);
    expect(await page.inputValue(TARGET_SELECT)).toBe(first);
    await search(page, "Semantic", "tomatoes", "/v1/graphql");
    expect(await cardLabels(page)).toHaveLength(1);
    await page.selectOption(TARGET_SELECT, second);
    await search(page, "Hybrid", "tomatoes", "/v1/graphql");
    expect(await cardLabels(page)).toHaveLength(2);
    expect(await page.locator(obj.error).count()).toBe(0);
    const queries = (await searches("/v1/graphql")).map((r) => JSON.parse(r.body!).query as string).filter((q) => q.includes("Get"));
    expect(queries).toHaveLength(2);
    expect(queries[0]).toContain(`Dish(nearText: {concepts: ["tomatoes"], certainty: 0.7, targetVectors: ["${first}"]}`);
    expect(queries[1]).toContain(`Dish(hybrid: {query: "tomatoes", alpha: 0.5, targetVectors: ["${second}"]}`);

    await rig.double.setGraphql(false);
    await chooseMode(page, "Semantic");
    await page.selectOption(obj.certainty, "0.5");
    await search(page, "Semantic", "robot cake", "/v1/search/Dish/near-text");
    expect(await page.locator(obj.error).count()).toBe(0);
    expect((await cardLabels(page)).length).toBeGreaterThan(0);
    const [rest] = await searches("/v1/search/");
    expect(JSON.parse(rest.body!)).toMatchObject({ query: ["robot cake"], targetVector: second });
  });
});

describe("where GraphQL is off and REST Search is partly there", () => {
  it("names the search mode whose route is absent, and still searches the one there", async () => {
    await rig.double.setGraphql(false);
    await setRestSearch("near-text-only");
    const page = await openObjects("Article");
    await search(page, "Keyword", "robot", "/v1/search/Article/bm25");
    expect(await page.textContent(obj.error)).toBe("This server's REST Search API has no keyword search.");
    await search(page, "Hybrid", "robot", "/v1/search/Article/hybrid");
    expect(await page.textContent(obj.error)).toBe("This server's REST Search API has no hybrid search.");
    await search(page, "Semantic", "robots AI", "/v1/search/Article/near-text");
    expect(await page.locator(obj.error).count()).toBe(0);
    expect((await cardLabels(page)).length).toBeGreaterThan(0);

    // Switched off at run time: the message for a server with neither API.
    await setRestSearch("off");
    await search(page, "Semantic", "robot", "/v1/search/Article/near-text");
    expect(await page.textContent(obj.error)).toBe(NO_SEARCH_API);
    expect(await page.locator(obj.cards).count()).toBe(0);
  });

  it("says which mode is missing for an absent route also on a cloud-style 404 body", async () => {
    await rig.double.setGraphql(false);
    const page = await openObjects("Article");
    await rig.double.fault({
      method: "POST",
      path: "/v1/search/",
      status: 404,
      reason: "Not Found",
      contentType: "application/json",
      body: '{"code":404,"message":"path /v1/search/Article/near-text was not found"}',
    });
    await search(page, "Semantic", "robot", "/v1/search/Article/near-text");
    expect(await page.textContent(obj.error)).toBe("This server's REST Search API has no semantic search.");
  });
});
