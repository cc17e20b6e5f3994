// A key whose role may read only two of the seed's collections, in Chromium against the Weaviate double
// on the 1.39 profile: GraphQL refuses it (it needs read on every collection), REST answers it.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass, classNames, connect, sel, tab } from "./support/workbench";
import { CLUSTER_HOST } from "./support/cluster";
import { readPermissions } from "./support/double";
import { cardLabels, chooseMode, objectsSel as obj, settleAfter } from "./support/objectsTab";

const rig = useWorkbenchRig({
  profile: "1.39",
  restSearch: "on",
  grpcWeb: false,
  classOrder: "stable",
  users: {
    users: [{ username: "reader", apiKey: "reader-key", roles: [{ name: "two-collections", permissions: [...readPermissions("Article"), ...readPermissions("Note")] }] }],
  },
});

const panel = (page: Page, css: string) => page.locator(`${sel.content} ${css}`);

async function openArticle(): Promise<Page> {
  // A key is sent in Cluster mode; the cluster's requests go to the double.
  const page = await rig.openWorkbench({ cluster: true });
  await connect(page, { type: "Cluster", endpoint: CLUSTER_HOST, apiKey: "reader-key" });
  await chooseClass(page, "Article");
  await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
  return page;
}

async function searchPaths(): Promise<string[]> {
  return (await rig.double.requests())
    .filter((r) => r.method === "POST" && (r.path === "/v1/graphql" ? !r.body!.includes("Aggregate") : r.path.startsWith("/v1/search/")))
    .map((r) => r.path);
}

describe("a key that reads two collections", () => {
  it("sees those two, and counts and searches through REST after each GraphQL 403", async () => {
    const page = await openArticle();
    expect(await classNames(page)).toStrictEqual(["Article", "Note"]);
    await expect.poll(() => panel(page, ".object-count").textContent()).toBe("12 objects");
    expect((await rig.double.requests()).some((r) => r.path === "/v1/aggregate/Article")).toBe(true);

    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "robot");
    for (let run = 0; run < 2; run++) {
      await settleAfter(page, "POST", "/v1/search/Article/bm25", () => page.click(obj.search));
      expect(await page.locator(obj.error).count()).toBe(0);
      expect((await cardLabels(page)).length).toBeGreaterThan(0);
    }
    // The refusal concerns this key's role: every search asks GraphQL first again.
    expect(await searchPaths()).toStrictEqual(["/v1/graphql", "/v1/search/Article/bm25", "/v1/graphql", "/v1/search/Article/bm25"]);
  });

  it("ends a REST Search refused with 403 with the status line and the role's hint", async () => {
    const page = await openArticle();
    await rig.double.fault({ method: "POST", path: "/v1/search/", status: 403, reason: "Forbidden" });
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "robot");
    await settleAfter(page, "POST", "/v1/search/Article/bm25", () => page.click(obj.search));
    expect(await page.textContent(obj.error)).toBe("Weaviate returned 403 Forbidden");
    expect(await panel(page, ".error-hint").textContent()).toBe("This API key's role does not allow this action.");
  });
});
