// Debian's Chromium in headless "new" mode with the unpacked extension loaded. Loading an extension needs
// a persistent context, so each launch gets a fresh user-data-dir of its own, removed at close.
import { chromium, type BrowserContext } from "playwright-core";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CHROMIUM_FLAGS, CHROMIUM_PATH } from "../../e2e/support/browser";

export const EXTENSION_NAME = "Korvane DB";

export interface ExtensionBrowser {
  context: BrowserContext;
  extensionId: string;
  // The extension's page, as the popup and the full tab load it.
  pageUrl: string;
  close(): Promise<void>;
}

export interface LaunchOptions {
  // More Chromium flags, e.g. --host-resolver-rules.
  args?: string[];
}

export async function launchWithExtension(extensionDir: string, options: LaunchOptions = {}): Promise<ExtensionBrowser> {
  const profile = mkdtempSync(join(tmpdir(), "korvane-extension-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM_PATH,
    // headless: false keeps Playwright from adding its own --headless; the flag above picks the new mode.
    headless: false,
    // Playwright turns extensions off by default.
    ignoreDefaultArgs: ["--disable-extensions"],
    args: ["--headless=new", ...CHROMIUM_FLAGS, `--disable-extensions-except=${extensionDir}`, `--load-extension=${extensionDir}`, ...(options.args ?? [])],
    viewport: { width: 1400, height: 900 },
    timeout: 30_000,
  });
  try {
    const extensionId = await loadedExtensionId(context);
    return {
      context,
      extensionId,
      pageUrl: `chrome-extension://${extensionId}/index.html`,
      async close() {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
      },
    };
  } catch (failure) {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
    throw failure;
  }
}

// The extension has no service worker to name its id, so it is read off the extensions page, where each
// loaded extension is an <extensions-item> whose id is the extension's (Playwright's CSS pierces the shadow
// roots). The browser's own PDF viewer is listed there too. A manifest the browser refuses is not listed.
async function loadedExtensionId(context: BrowserContext): Promise<string> {
  const page = await context.newPage();
  try {
    await page.goto("chrome://extensions/");
    const items = page.locator("extensions-item");
    await items.first().waitFor({ timeout: 10_000 });
    const loaded = await items.evaluateAll((elements) =>
      elements.map((element) => ({ id: element.id, name: element.shadowRoot?.querySelector("#name")?.textContent?.trim() })),
    );
    const ours = loaded.filter((item) => item.name === EXTENSION_NAME);
    if (ours.length !== 1) throw new Error(`${EXTENSION_NAME} is not loaded; the browser lists ${JSON.stringify(loaded)}`);
    return ours[0].id;
  } finally {
    await page.close();
  }
}
