// The start-up script holds what the idle window and the Overview draw; each other tab's code comes
// from a chunk of its own, requested when the tab first opens and drawn as soon as it arrives.
import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { WEB_DIST } from "./support/paths";
import { connect, sel, tab } from "./support/workbench";

// The entry script index.html names.
const ENTRY = /src="[^"]*\/assets\/([^"/]+\.js)"/.exec(readFileSync(join(WEB_DIST, "index.html"), "utf8"))![1];

// Each tab with an element only its panel draws.
const TABS: [string, string][] = [
  ["schema", ".summary-grid"],
  ["objects", ".search-panel"],
  ["insert", ".insert-grid"],
  ["graphql", ".query-grid"],
  ["raw", "pre.raw-schema"],
];

// Names of the scripts the page has requested so far, in order.
function recordScripts(page: Page): string[] {
  const scripts: string[] = [];
  page.on("request", (request) => {
    const path = new URL(request.url()).pathname;
    if (path.endsWith(".js")) scripts.push(path.slice(path.lastIndexOf("/") + 1));
  });
  return scripts;
}

// Counts animation frames from the start, and notes the frame in which `.search-panel` first appears.
const FRAME_PROBE = `
  window.__frames = 0;
  const tick = () => { window.__frames++; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  new MutationObserver((_, observer) => {
    if (document.querySelector(".search-panel")) { window.__panelFrame = window.__frames; observer.disconnect(); }
  }).observe(document, { childList: true, subtree: true });
`;

describe("tab chunks", () => {
  const rig = useWorkbenchRig();

  it("are requested only when their tab first opens, once each", async () => {
    const page = await rig.openWorkbench();
    const scripts = recordScripts(page);
    await page.reload();
    await connect(page, { endpoint: rig.doubleUrl });
    await page.locator(".overview-card").first().waitFor();
    expect(scripts).toStrictEqual([ENTRY]);
    for (const [id, panel] of TABS) {
      const before = scripts.length;
      await tab(page, id).click();
      await page.locator(`${sel.content} ${panel}`).first().waitFor();
      const requested = scripts.slice(before);
      // The tab's own chunk, and maybe a chunk it shares with a tab not opened yet.
      expect(requested.some((name) => name.startsWith(id + "-")), `${id}: ${requested.join(", ")}`).toBe(true);
      expect(requested).not.toContain(ENTRY);
    }
    const loaded = scripts.length;
    for (const [id, panel] of TABS) {
      await tab(page, id).click();
      await page.locator(`${sel.content} ${panel}`).first().waitFor();
    }
    expect(scripts).toHaveLength(loaded);
  });

  it("draw their tab within one frame of the chunk's arrival", async () => {
    const page = await rig.openWorkbench({ initScript: FRAME_PROBE });
    // The chunk notes the frame it is evaluated in: that is when its import resolves.
    await page.route(/\/assets\/objects-[^/]*\.js$/, async (route) => {
      const response = await route.fetch();
      const code = (await response.text()) + "\nwindow.__chunkFrame = window.__frames;\n";
      await route.fulfill({ response, body: code });
    });
    await connect(page, { endpoint: rig.doubleUrl });
    await tab(page, "objects").click();
    await page.locator(`${sel.content} .search-panel`).waitFor();
    const { chunkFrame, panelFrame } = await page.evaluate(() => {
      const probe = window as unknown as { __chunkFrame?: number; __panelFrame?: number };
      return { chunkFrame: probe.__chunkFrame, panelFrame: probe.__panelFrame };
    });
    expect(chunkFrame).toBeTypeOf("number");
    expect(panelFrame! - chunkFrame!).toBeLessThanOrEqual(1);
  });

  it("that fail to load show an error in the tab, and opening the tab again loads them", async () => {
    const page = await rig.openWorkbench();
    let refusals = 1;
    await page.route(/\/assets\/graphql-[^/]*\.js$/, async (route) => {
      if (refusals-- > 0) await route.abort("connectionrefused");
      else await route.continue();
    });
    await connect(page, { endpoint: rig.doubleUrl });
    await tab(page, "graphql").click();
    await expect
      .poll(() => page.locator(`${sel.content} .error-message`).textContent())
      .toBe("Unable to load the graphql tab. Open the tab again to retry.");
    await tab(page, "graphql").click();
    await page.locator(`${sel.content} .query-grid`).waitFor();
    expect(await page.locator(`${sel.content} .error-message`).count()).toBe(0);
  });
});
