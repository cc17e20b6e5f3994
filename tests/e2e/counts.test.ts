// The count above the cards counts what is shown, in Chromium against the Weaviate double: asked again
// after a delete, "N results" for a search, Next gone at the last page, and nothing of the class
// before after a class switch.
import { describe, expect, it } from "vitest";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass } from "./support/workbench";
import { button, card, cardLabels, chooseMode, objectsSel as obj, openObjectsTab, settleAfter } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.39", classOrder: "stable" });

const count = ".search-panel .object-count";

async function deleteFirstCard(page: import("playwright-core").Page): Promise<void> {
  const before = (await cardLabels(page)).length;
  await button(card(page, 0), "Delete").click();
  await button(card(page, 0), "Confirm delete").click();
  await page.locator(obj.cards).nth(before - 1).waitFor({ state: "detached" });
}

describe("the count line", () => {
  it("is asked again after each delete, and Next goes when the shown page is the last", async () => {
    const page = await openObjectsTab(rig, "Article");
    await page.locator(count, { hasText: "12 objects" }).waitFor();
    expect(await page.isEnabled("button.page-next")).toBe(true);
    await deleteFirstCard(page);
    await page.locator(count, { hasText: /^11 objects$/ }).waitFor();
    await deleteFirstCard(page);
    await page.locator(count, { hasText: /^10 objects$/ }).waitFor();
    // Ten cards of ten: a full page, but the last one.
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    await page.locator(count, { hasText: /^10 objects$/ }).waitFor();
    expect(await cardLabels(page)).toHaveLength(10);
    expect(await page.isDisabled("button.page-next")).toBe(true);
  });

  it("counts a search's hits as results, not the class", async () => {
    const page = await openObjectsTab(rig, "Article");
    await page.locator(count, { hasText: "12 objects" }).waitFor();
    await chooseMode(page, "Hybrid");
    await page.fill(obj.query, "robot");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(obj.search));
    const hits = (await cardLabels(page)).length;
    expect(hits).toBeGreaterThan(1);
    expect(await page.textContent(count)).toBe(hits + " results");
  });

  it("clears the class before at once when another is chosen, and lists the new one", async () => {
    const page = await openObjectsTab(rig, "Article");
    await page.locator(count, { hasText: "12 objects" }).waitFor();
    await rig.double.fault({ method: "GET", path: "/v1/objects", delayMs: 1500 });
    await chooseClass(page, "Note");
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.locator(count).count()).toBe(0);
    await page.locator(obj.cards).first().waitFor();
    const labels = await cardLabels(page);
    const notes = (await rig.double.requests()).filter((request) => request.path.startsWith("/v1/objects?class=Note"));
    expect(notes).toHaveLength(1);
    expect(labels.length).toBeGreaterThan(0);
  });

  it("shows no hint under an error", async () => {
    const page = await openObjectsTab(rig, "Article");
    await chooseMode(page, "Keyword");
    await rig.double.fault({ method: "POST", path: "/v1/graphql", status: 500, reason: "Internal Server Error", body: '{"error":[{"message":"boom"}]}' });
    await page.fill(obj.query, "robot");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(obj.search));
    expect(await page.textContent(obj.error)).toBe("Weaviate returned 500 Internal Server Error");
    expect(await page.locator(obj.note).count()).toBe(0);
  });
});

describe("an edited card", () => {
  it("shows the object as the server now holds it", async () => {
    const page = await openObjectsTab(rig, "Article");
    const before = JSON.parse((await card(page, 0).locator("pre.object-pre").textContent())!) as { lastUpdateTimeUnix: number };
    await button(card(page, 0), "Edit").click();
    await card(page, 0).locator("textarea").fill('{"title": "Revised"}');
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator("textarea").waitFor({ state: "detached" });
    const after = JSON.parse((await card(page, 0).locator("pre.object-pre").textContent())!) as {
      lastUpdateTimeUnix: number;
      properties: { title: string };
    };
    expect(after.properties.title).toBe("Revised");
    expect(after.lastUpdateTimeUnix).toBeGreaterThan(before.lastUpdateTimeUnix);
  });
});
