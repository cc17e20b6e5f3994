// Editing and deleting GraphQL search results in Chromium against the Weaviate double: in each search
// mode the seed allows, the PATCH and the DELETE go to the searched class, the PATCH sends the
// properties the search returned, and the double keeps the properties the search did not return.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { button, card, cardLabels, chooseMode, objectsSel as obj, openObjectsTab, settleAfter, shownObjects } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.28" });

interface StoredObject {
  id: string;
  class: string;
  properties: Record<string, unknown>;
}

interface SearchResult {
  _additional: { id: string; distance: number | null };
  [property: string]: unknown;
}

// The test's own look at the database; its requests are left out of what the page is said to send.
const PROBE = "x-search-edit-probe";

async function stored(className: string, id: string): Promise<StoredObject | null> {
  const response = await fetch(`${rig.doubleUrl}/v1/objects/${className}/${id}`, {
    headers: { [PROBE]: "1" },
    signal: AbortSignal.timeout(10_000),
  });
  return response.status === 404 ? null : ((await response.json()) as StoredObject);
}

async function requestsTo(method: string) {
  return (await rig.double.requests()).filter((r) => r.method === method && r.path.startsWith("/v1/objects/") && r.headers[PROBE] === undefined);
}

const pretty = (value: unknown) => JSON.stringify(value, null, 2);

function withoutAdditional(result: SearchResult): Record<string, unknown> {
  const { _additional, ...properties } = result;
  return properties;
}

async function search(page: Page, mode: string, text: string): Promise<SearchResult[]> {
  await chooseMode(page, mode);
  await page.fill(obj.query, text);
  await settleAfter(page, "POST", "/v1/graphql", () => page.click(obj.search));
  return (await shownObjects(page)) as SearchResult[];
}

describe("search results by mode", () => {
  it.each(["Keyword", "Hybrid", "Semantic"])(
    "%s: labelled by their id, edited and deleted in the searched class",
    async (mode) => {
      const page = await openObjectsTab(rig, "Article");
      const results = await search(page, mode, "space orbit");
      expect(results.length).toBeGreaterThanOrEqual(2);
      const ids = results.map((result) => result._additional.id);
      expect(await cardLabels(page)).toStrictEqual(ids.map((id) => id.slice(0, 8) + "…"));
      expect(await page.locator(`${obj.cards} .object-id`).evaluateAll((els) => els.map((el) => el.getAttribute("title")))).toStrictEqual(ids);

      const before = (await stored("Article", ids[0]))!;
      await button(card(page, 0), "Edit").click();
      const editor = card(page, 0).locator("textarea.object-edit-textarea");
      expect(await editor.inputValue()).toBe(pretty(withoutAdditional(results[0])));
      const edited = { ...withoutAdditional(results[0]), title: "Space, revised", wordCount: 99 };
      await editor.fill(pretty(edited));
      await button(card(page, 0), "Save").click();
      await card(page, 0).locator("pre.object-pre").waitFor();

      const [patch] = await requestsTo("PATCH");
      expect(patch.path).toBe(`/v1/objects/Article/${ids[0]}`);
      expect(JSON.parse(patch.body!)).toStrictEqual({ properties: edited });
      // The card shows the result's members as the server now holds them, and keeps its _additional.
      expect((await shownObjects(page))[0]).toStrictEqual({ ...results[0], ...edited });
      // The double changed what was sent and kept the author reference the search did not return.
      const after = (await stored("Article", ids[0]))!;
      expect(after.properties).toStrictEqual({ ...before.properties, title: "Space, revised", wordCount: 99 });
      expect(after.properties.author).toStrictEqual(before.properties.author);

      await button(card(page, 1), "Delete").click();
      expect(await requestsTo("DELETE")).toStrictEqual([]);
      await button(card(page, 1), "Confirm delete").click();
      await page.locator(obj.cards).nth(results.length - 1).waitFor({ state: "detached" });
      const [removal] = await requestsTo("DELETE");
      expect(removal.path).toBe(`/v1/objects/Article/${ids[1]}`);
      expect(await cardLabels(page)).toStrictEqual(ids.filter((_, i) => i !== 1).map((id) => id.slice(0, 8) + "…"));
      expect(await stored("Article", ids[1])).toBeNull();
    },
  );
});

describe("what a save sends and keeps", () => {
  it("sends only the eight properties Product's search returned; the double keeps the other five", async () => {
    const page = await openObjectsTab(rig, "Product");
    const [result] = await search(page, "Keyword", "backpack");
    const id = result._additional.id;
    const before = (await stored("Product", id))!;
    await button(card(page, 0), "Edit").click();
    const editor = card(page, 0).locator("textarea");
    const text = await editor.inputValue();
    expect(Object.keys(JSON.parse(text) as object).sort()).toStrictEqual(
      ["name", "description", "brand", "category", "color", "material", "size", "sku"].sort(),
    );
    await editor.fill(text.replace(/"Trail Backpack 28L"/, '"Trail Backpack 30L"'));
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator("pre.object-pre").waitFor();
    const after = (await stored("Product", id))!;
    expect(after.properties).toStrictEqual({ ...before.properties, name: "Trail Backpack 30L" });
    for (const name of ["origin", "warranty", "price", "inStock", "rating"]) expect(after.properties[name]).toStrictEqual(before.properties[name]);
  });

  it("edits and deletes a result of a multi-tenant class in the chosen tenant", async () => {
    const page = await openObjectsTab(rig, "Ticket");
    expect(await page.inputValue("select.tenant-select")).toBe("acme");
    const [first, second] = await search(page, "Keyword", "slow address");
    await button(card(page, 0), "Edit").click();
    await card(page, 0).locator("textarea").fill('{"status": "pending"}');
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator("pre.object-pre").waitFor();
    await button(card(page, 1), "Delete").click();
    await button(card(page, 1), "Confirm delete").click();
    await page.locator(obj.cards).nth(1).waitFor({ state: "detached" });
    const [patch] = await requestsTo("PATCH");
    const [removal] = await requestsTo("DELETE");
    expect([patch.path, JSON.parse(patch.body!)]).toStrictEqual([
      `/v1/objects/Ticket/${first._additional.id}`,
      { properties: { status: "pending" }, tenant: "acme" },
    ]);
    expect(removal.path).toBe(`/v1/objects/Ticket/${second._additional.id}?tenant=acme`);
  });

  it("keeps a result in its editor with the message when the searched class refuses the update", async () => {
    const page = await openObjectsTab(rig, "Article");
    const results = await search(page, "Keyword", "robot");
    await rig.double.fault({ method: "PATCH", path: "/v1/objects/Article/", status: 422, reason: "Unprocessable Entity" });
    await button(card(page, 0), "Edit").click();
    await card(page, 0).locator("textarea").fill('{"wordCount": "many"}');
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator(".object-edit-body .error-message").waitFor();
    expect(await card(page, 0).locator(".error-message").textContent()).toBe("Weaviate returned 422 Unprocessable Entity");
    await button(card(page, 0), "Cancel").click();
    expect((await shownObjects(page))[0]).toStrictEqual(results[0]);
  });
});
