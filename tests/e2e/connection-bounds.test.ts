// How long a connect may take, in Chromium against the Weaviate double: a server that takes the request
// and does not answer is given up after the connect's bound, with the reason shown under the form.
import { describe, expect, it } from "vitest";
import { useWorkbenchRig } from "./support/rig";
import { connect, pillTexts, sel } from "./support/workbench";

const rig = useWorkbenchRig({ profile: "1.39", classOrder: "stable" });

describe("a connect to a server that does not answer", () => {
  it("ends after 30 seconds with the bound's message and the Offline pill", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    await rig.double.fault({ method: "GET", path: "/v1/schema", delayMs: 45_000 });
    const started = Date.now();
    await page.click(sel.connectButton);
    await page.locator(sel.connectButton, { hasText: /^Connect$/ }).waitFor({ timeout: 40_000 });
    const waited = Date.now() - started;
    expect(waited).toBeGreaterThanOrEqual(29_000);
    expect(await page.textContent(sel.connectionError)).toBe("Weaviate did not answer within 30 seconds.");
    expect((await pillTexts(page))[0]).toBe("Offline");
  }, 60_000);
});
