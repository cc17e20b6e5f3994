// Driving the workbench page the way a user does.
import type { Locator, Page, Route } from "playwright-core";
import type { WorkbenchRig } from "./rig";

export const sel = {
  endpoint: "#endpoint",
  apiKey: "#apiKey",
  targetClass: "#targetClass",
  connectButton: "form.connection-panel button[type=submit]",
  connectionError: "form.connection-panel .error-message",
  classButtons: ".class-tree button",
  classSearch: "input.class-search",
  refresh: ".refresh-chip",
  navHeading: ".nav-heading",
  note: ".nav-section .muted-note",
  breadcrumb: ".breadcrumb",
  title: ".header-title",
  pills: ".status-pills span",
  content: ".workspace > section.content-panel",
};

export function tab(page: Page, id: string): Locator {
  return page.locator(".tabs button", { hasText: new RegExp(`^${id}$`) });
}

// Makes `name` the current class by clicking its entry in the class list.
export async function chooseClass(page: Page, name: string): Promise<void> {
  await page
    .locator(sel.classButtons)
    .filter({ has: page.locator(".class-meta strong", { hasText: new RegExp(`^${name}$`) }) })
    .click();
}

export async function chooseConnectionType(page: Page, type: "Local" | "Cluster"): Promise<void> {
  await page.locator(".connection-type-option", { hasText: type }).click();
}

// Fills the form and connects; resolves once the attempt has ended.
export async function connect(
  page: Page,
  setting: { endpoint?: string; apiKey?: string; type?: "Local" | "Cluster"; target?: string } = {},
): Promise<void> {
  if (setting.type) await chooseConnectionType(page, setting.type);
  if (setting.endpoint !== undefined) await page.fill(sel.endpoint, setting.endpoint);
  if (setting.apiKey !== undefined) await page.fill(sel.apiKey, setting.apiKey);
  if (setting.target !== undefined) await page.selectOption(sel.targetClass, setting.target);
  await page.click(sel.connectButton);
  await waitForConnectEnd(page);
}

export async function waitForConnectEnd(page: Page): Promise<void> {
  await page.locator(sel.connectButton, { hasText: /^Connect$/ }).waitFor();
}

export async function classNames(page: Page): Promise<string[]> {
  return page.locator(`${sel.classButtons} .class-meta strong`).allTextContents();
}

export async function enabledTabs(page: Page): Promise<string[]> {
  return page.locator(".tabs button:not([disabled])").allTextContents();
}

export async function pillTexts(page: Page): Promise<string[]> {
  return page.locator(sel.pills).allTextContents();
}

// A fresh workbench (or the given page) connected to the rig's double in Local mode.
export async function openConnected(rig: WorkbenchRig, page?: Page): Promise<Page> {
  const opened = page ?? (await rig.openWorkbench());
  await connect(opened, { endpoint: rig.doubleUrl });
  return opened;
}

// Holds the page's requests of this method to the origin under pathPrefix until released; nothing is
// lost, they are only late. `held` resolves when the first one arrives.
export async function holdRequests(page: Page, origin: string, method: string, pathPrefix: string) {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  let arrived!: () => void;
  const held = new Promise<void>((resolve) => (arrived = resolve));
  await page.route(
    (url) => url.origin === origin && url.pathname.startsWith(pathPrefix),
    async (route: Route) => {
      if (route.request().method() === method) {
        arrived();
        await gate;
      }
      await route.continue();
    },
  );
  return { held, release };
}
