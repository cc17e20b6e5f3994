// One rig per test file: Chromium with the unpacked extension, and the Weaviate double on loopback. Each
// test gets a double reset to its seed; its pages are closed after it.
//
//   const rig = useExtensionRig();
//   it("...", async () => { const page = await rig.openWorkbench(); ... });
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../../weaviate-double/src/index";
import { DoubleControl } from "../../e2e/support/double";
import { launchWithExtension, type ExtensionBrowser, type LaunchOptions } from "./extensionBrowser";
import { UNPACKED_DIR } from "./paths";

type DoubleOptions = NonNullable<Parameters<typeof startWeaviateDouble>[0]>;
type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

export interface ExtensionRig {
  readonly double: DoubleControl;
  readonly doubleUrl: string;
  readonly doublePort: number;
  readonly browser: ExtensionBrowser;
  // The extension's page in a tab of its own, rendered.
  openWorkbench(): Promise<Page>;
}

export interface RigOptions {
  double?: Omit<DoubleOptions, "port">;
  // Chromium flags that need the double's port, known only once it runs.
  browserArgs?: (double: RunningDouble) => LaunchOptions["args"];
}

export function useExtensionRig(options: RigOptions = {}): ExtensionRig {
  let browser: ExtensionBrowser | undefined;
  let running: RunningDouble | undefined;
  let control: DoubleControl | undefined;

  beforeAll(async () => {
    running = await startWeaviateDouble({ ...options.double, port: 0 });
    control = new DoubleControl(running.url);
    browser = await launchWithExtension(UNPACKED_DIR, { args: options.browserArgs?.(running) });
  });

  afterAll(async () => {
    await Promise.allSettled([browser?.close(), running?.close()]);
  });

  beforeEach(async () => {
    await control!.reset();
  });

  afterEach(async () => {
    await Promise.allSettled(browser!.context.pages().map((page) => page.close()));
  });

  return {
    get double() {
      return control!;
    },
    get doubleUrl() {
      return running!.url;
    },
    get doublePort() {
      return running!.port;
    },
    get browser() {
      return browser!;
    },
    async openWorkbench() {
      const page = await browser!.context.newPage();
      page.setDefaultTimeout(10_000);
      await page.goto(browser!.pageUrl);
      await page.locator("main.compass-shell").waitFor();
      return page;
    },
  };
}
