// The server's own reason under a refusal, in Chromium against the Weaviate double: a wrong-typed edit
// is refused with 422, and the card says what Weaviate found wrong under the status line.
import { describe, expect, it } from "vitest";
import { useWorkbenchRig } from "./support/rig";
import { button, card, openObjectsTab } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.39", classOrder: "stable" });

describe("a refused edit", () => {
  it("shows the status line and, under it, the double's message", async () => {
    const page = await openObjectsTab(rig, "Article");
    await button(card(page, 0), "Edit").click();
    await card(page, 0).locator("textarea").fill('{"wordCount": "many"}');
    await button(card(page, 0), "Save").click();
    const body = card(page, 0).locator(".object-edit-body");
    await body.locator(".error-message").waitFor();
    expect(await body.locator(".error-message").textContent()).toBe("Weaviate returned 422 Unprocessable Entity");
    expect(await body.locator(".error-detail").textContent()).toBe(
      "bad request: invalid integer property 'wordCount' on class 'Article': requires an integer, the given value is 'many'",
    );
  });
});
