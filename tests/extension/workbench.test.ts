// The workbench as the extension's page against the Weaviate double on loopback: the page makes its own
// requests there (connect, browse, insert, search), and its full-page button moves it into a tab.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { insertSel as ins } from "../e2e/support/insertTab";
import { cardLabels, chooseMode, objectsSel as obj, settleAfter, shownObjects } from "../e2e/support/objectsTab";
import { chooseClass, classNames, connect, sel, tab } from "../e2e/support/workbench";
import { useExtensionRig } from "./support/rig";

const rig = useExtensionRig();

async function openConnected(): Promise<Page> {
  const page = await rig.openWorkbench();
  await connect(page, { endpoint: rig.doubleUrl });
  return page;
}

describe("the extension's page on a local endpoint", () => {
  it.each(["localhost", "127.0.0.1"])("connects to the double at http://%s:<port> and lists its classes", async (host) => {
    const page = await rig.openWorkbench();
    expect(page.url()).toBe(rig.browser.pageUrl);
    await connect(page, { endpoint: `http://${host}:${rig.doublePort}` });
    expect(await page.locator(sel.connectionError).count()).toBe(0);
    expect(await classNames(page)).toEqual(expect.arrayContaining(["Article", "Author", "Note"]));
    const schemaRequests = (await rig.double.requests()).filter((request) => request.path === "/v1/schema");
    expect(schemaRequests.map((request) => request.method)).toEqual(["GET"]);
  });

  it("browses a class's objects", async () => {
    const page = await openConnected();
    await chooseClass(page, "Note");
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    expect((await cardLabels(page)).length).toBeGreaterThan(0);
    const stored = (await (await fetch(`${rig.doubleUrl}/v1/objects?class=Note&limit=100`)).json()) as { objects: { id: string }[] };
    const shownIds = (await shownObjects(page)).map((object) => (object as { id: string }).id);
    expect(shownIds.sort()).toEqual(stored.objects.map((object) => object.id).sort());
  });

  it("inserts an object that the double then stores", async () => {
    const page = await openConnected();
    await chooseClass(page, "Note");
    await tab(page, "insert").click();
    await page.selectOption(ins.mode, "object");
    await page.fill(ins.editor, '{"text":"written from the extension"}');
    await page.click(ins.submit);
    await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Create$/ }).waitFor();
    expect(await page.locator(ins.cards).allTextContents()).toEqual(["Inserted1", "Failed0", "Errors0"]);
    const stored = (await (await fetch(`${rig.doubleUrl}/v1/objects?class=Note&limit=100`)).json()) as {
      objects: { properties: { text?: string } }[];
    };
    expect(stored.objects.map((object) => object.properties.text)).toContain("written from the extension");
  });

  it("searches by keyword and shows the matching objects", async () => {
    const page = await openConnected();
    await chooseClass(page, "Article");
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "robot");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(obj.search));
    const shown = (await shownObjects(page)) as { title: string }[];
    expect(shown.length).toBeGreaterThan(0);
    for (const object of shown) expect(JSON.stringify(object)).toMatch(/robot/i);
  });
});

interface ChromeWindows {
  tabs: { getCurrent(): Promise<{ windowId: number } | undefined> };
  windows: {
    create(options: { url: string; type: string; width: number; height: number }): Promise<unknown>;
    get(id: number): Promise<{ type: string }>;
  };
}

// The type of the browser window the page is shown in: "popup" or "normal" (a window with tabs).
function windowType(page: Page): Promise<string> {
  return page.evaluate(async () => {
    const chrome = (globalThis as unknown as { chrome: ChromeWindows }).chrome;
    const tab = await chrome.tabs.getCurrent();
    return tab === undefined ? "none" : (await chrome.windows.get(tab.windowId)).type;
  });
}

describe("the full-page button", () => {
  it("opens the page in a tab of a normal window and closes the popup it was pressed in", async () => {
    // Headless Chromium has no toolbar to open the action's popup from, and the browser does not hand
    // that popup to Playwright; a popup window the extension opens with its page stands in for it.
    const opener = await rig.openWorkbench();
    const [popup] = await Promise.all([
      rig.browser.context.waitForEvent("page"),
      opener.evaluate(async (url) => {
        const chrome = (globalThis as unknown as { chrome: ChromeWindows }).chrome;
        await chrome.windows.create({ url, type: "popup", width: 800, height: 600 });
      }, rig.browser.pageUrl),
    ]);
    await popup.locator("main.compass-shell").waitFor();
    expect(await windowType(popup)).toBe("popup");
    const [fullPage] = await Promise.all([rig.browser.context.waitForEvent("page"), popup.waitForEvent("close"), popup.click(".expand-btn")]);
    await fullPage.locator("main.compass-shell").waitFor();
    expect(fullPage.url()).toBe(rig.browser.pageUrl);
    expect(await windowType(fullPage)).toBe("normal");
    expect(popup.isClosed()).toBe(true);
  });
});
