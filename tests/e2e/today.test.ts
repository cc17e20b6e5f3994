// The workbench against a server that answers as Weaviate 1.39 does: classes in no fixed order, pages
// and counts, named vectors, and the hint under a refused key or role.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass, classNames, connect, sel, tab } from "./support/workbench";
import { cardLabels, chooseMode, settleAfter } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.39" });

const panel = (page: Page, css: string) => page.locator(`${sel.content} ${css}`);

async function openObjects(className: string): Promise<Page> {
  const page = await rig.openWorkbench();
  await connect(page, { endpoint: rig.doubleUrl });
  await chooseClass(page, className);
  await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
  return page;
}

describe("class order", () => {
  it("is by name on every connect, whatever order the server lists", async () => {
    const page = await rig.openWorkbench();
    const rails: string[][] = [];
    const overviews: string[][] = [];
    for (let attempt = 0; attempt < 3; attempt++) {
      await connect(page, { endpoint: rig.doubleUrl });
      rails.push(await classNames(page));
      overviews.push(await page.locator(".overview-card h2").allTextContents());
    }
    const sorted = [...rails[0]].sort((a, b) => a.toLowerCase().localeCompare(b.toLowerCase()));
    expect(rails[0]).toStrictEqual(sorted);
    expect(rails).toStrictEqual([sorted, sorted, sorted]);
    expect(overviews).toStrictEqual([sorted, sorted, sorted]);
    expect(await page.textContent(sel.title)).toBe(sorted[0]);
  });
});

describe("browsing page by page", () => {
  it("pages through Article five at a time with the cursor, back and forth, under its count", async () => {
    const page = await openObjects("Article");
    expect(await panel(page, ".object-count").textContent()).toBe("12 objects");
    await page.selectOption(".search-controls-row select", "5");
    await settleAfter(page, "GET", "/v1/objects", () => page.click(".search-run-btn"));
    const first = await cardLabels(page);
    expect(first).toHaveLength(5);
    expect(await panel(page, ".page-range").textContent()).toBe("Objects 1–5");
    expect(await panel(page, ".page-prev").isDisabled()).toBe(true);

    await settleAfter(page, "GET", "/v1/objects", () => panel(page, ".page-next").click());
    const second = await cardLabels(page);
    expect(await panel(page, ".page-range").textContent()).toBe("Objects 6–10");
    await settleAfter(page, "GET", "/v1/objects", () => panel(page, ".page-next").click());
    expect(await panel(page, ".page-range").textContent()).toBe("Objects 11–12");
    expect(await panel(page, ".page-next").isDisabled()).toBe(true);
    const third = await cardLabels(page);
    expect(new Set([...first, ...second, ...third]).size).toBe(12);

    await settleAfter(page, "GET", "/v1/objects", () => panel(page, ".page-prev").click());
    expect(await cardLabels(page)).toStrictEqual(second);
    const listings = (await rig.double.requests()).filter((r) => r.method === "GET" && r.path.startsWith("/v1/objects"));
    // The tab's listing, the first page of five, pages two and three, and page two again.
    expect(listings[2].path).toMatch(/^\/v1\/objects\?class=Article&limit=5&after=[0-9a-f-]{36}$/);
    expect(listings.at(-1)!.path).toBe(listings[2].path);
    // The count is asked once per listing from the first page, never for a page of its own.
    const counts = (await rig.double.requests()).filter((r) => r.body?.includes("Aggregate"));
    expect(counts.map((r) => JSON.parse(r.body!).query)).toStrictEqual([
      "{ Aggregate { Article { meta { count } } } }",
      "{ Aggregate { Article { meta { count } } } }",
    ]);
  });

  it("shows no count when counting fails, and lists all the same", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    await chooseClass(page, "Article");
    await rig.double.fault({ method: "POST", path: "/v1/graphql", status: 500, reason: "Internal Server Error" });
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    expect(await cardLabels(page)).toHaveLength(10);
    expect(await panel(page, ".object-count").count()).toBe(0);
  });
});

describe("named vectors", () => {
  it("shows Recipe's vectors on the Overview and in the Schema panel's table, in the schema's order", async () => {
    const served = await fetch(rig.doubleUrl + "/v1/schema/Recipe", { signal: AbortSignal.timeout(10_000) });
    const config = ((await served.json()) as { vectorConfig: Record<string, { vectorizer: object }> }).vectorConfig;
    const vectors = Object.entries(config).map(([name, entry]) => [name, Object.keys(entry.vectorizer)[0]]);
    expect(vectors.map(([name]) => name).sort()).toStrictEqual(["flavor", "text_vec"]);

    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    const card = page.locator(".overview-card", { has: page.locator("h2", { hasText: /^Recipe$/ }) });
    // textContent: cards out of view are not laid out, so they have no innerText.
    expect(await card.locator(".overview-meta").textContent()).toContain(
      vectors.map(([name, module]) => `${module} (${name})`).join(", "),
    );
    await chooseClass(page, "Recipe");
    await tab(page, "schema").click();
    const rows = panel(page, ".named-vector-table .table-row");
    await rows.first().waitFor();
    expect(await panel(page, ".named-vector-table .table-header span").allTextContents()).toStrictEqual(["Vector", "Vectorizer", "Index type"]);
    expect((await rows.allInnerTexts()).map((row) => row.split("\n").slice(0, 2))).toStrictEqual(vectors);
    expect(await panel(page, ".summary-grid").innerText()).toContain(vectors.map(([name, module]) => `${module} (${name})`).join(", "));
  });

  it("searches a class with two named vectors on its vectorized one, and Story on its only one without a target", async () => {
    const page = await openObjects("Recipe");
    await chooseMode(page, "Semantic");
    expect(await panel(page, ".target-vector-select option").allTextContents()).toStrictEqual(["text_vec"]);
    await page.fill(".search-text-input", "soup");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(".search-run-btn"));
    expect(await panel(page, ".error-message").count()).toBe(0);
    await chooseClass(page, "Story");
    expect(await panel(page, ".target-vector-select").count()).toBe(0);
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(".search-run-btn"));
    const queries = (await rig.double.requests())
      .filter((r) => r.method === "POST" && r.path === "/v1/graphql")
      .map((r) => JSON.parse(r.body!).query as string)
      .filter((query) => query.includes("nearText"));
    expect(queries).toHaveLength(2);
    expect(queries[0]).toContain('Recipe(nearText: {concepts: ["soup"], certainty: 0.7, targetVectors: ["text_vec"]}');
    expect(queries[1]).toContain('Story(nearText: {concepts: ["soup"], certainty: 0.7}');
  });
});

describe("refused keys and roles", () => {
  it.each([
    [401, "Unauthorized", "Weaviate did not accept this API key."],
    [403, "Forbidden", "This API key's role does not allow this action."],
  ])("a listing answered %i says why under the message", async (status, reason, hint) => {
    const page = await openObjects("Article");
    await rig.double.fault({ method: "GET", path: "/v1/objects", status, reason });
    await settleAfter(page, "GET", "/v1/objects", () => page.click(".search-run-btn"));
    expect(await panel(page, ".error-message").textContent()).toBe(`Weaviate returned ${status} ${reason}`);
    expect(await panel(page, ".error-hint").textContent()).toBe(hint);
  });
});
