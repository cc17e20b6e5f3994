// Keys with few rights, in Chromium against the Weaviate double with role-based access: a key without
// any role is told that it may read no collection; a read-only key sees Edit, Delete and Insert
// disabled with the reason in their tooltip; the plain key keeps everything enabled.
import { describe, expect, it } from "vitest";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass, connect, tab } from "./support/workbench";
import { readPermissions } from "./support/double";
import { button, card, settleAfter } from "./support/objectsTab";
import { insertSel } from "./support/insertTab";

const rig = useWorkbenchRig({
  profile: "1.39",
  classOrder: "stable",
  apiKey: "admin-key",
  users: {
    users: [
      { username: "nobody", apiKey: "roleless-key", roles: [] },
      { username: "reader", apiKey: "reader-key", roles: [{ name: "reads-article", permissions: readPermissions("Article") }] },
    ],
  },
});

const NOT_ALLOWED = "This API key's role does not allow this.";

describe("a key with few rights", () => {
  it("without a role hears that it may read no collection", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl, apiKey: "roleless-key" });
    // Said once own-info (and, for a key without roles, one refused read) has been answered.
    await page.locator(".content-panel .empty-state", { hasText: /^Connected, but this API key may read no collection\.$/ }).waitFor();
  });

  it("that may only read finds Edit, Delete and Insert disabled, saying why", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl, apiKey: "reader-key" });
    await chooseClass(page, "Article");
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    await expect.poll(() => button(card(page, 0), "Edit").isDisabled()).toBe(true);
    for (const label of ["Edit", "Delete"]) {
      const action = button(card(page, 0), label);
      expect(await action.isDisabled()).toBe(true);
      expect(await action.getAttribute("title")).toBe(NOT_ALLOWED);
    }
    await tab(page, "insert").click();
    await page.locator(insertSel.submit).waitFor();
    expect(await page.isDisabled(insertSel.submit)).toBe(true);
    expect(await page.getAttribute(insertSel.submit, "title")).toBe(NOT_ALLOWED);
  });

  it("that may do everything keeps every action enabled", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl, apiKey: "admin-key" });
    await chooseClass(page, "Article");
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    expect(await button(card(page, 0), "Edit").isEnabled()).toBe(true);
    expect(await button(card(page, 0), "Delete").isEnabled()).toBe(true);
    expect(await button(card(page, 0), "Edit").getAttribute("title")).toBeNull();
  });
});
