// One rig per test file: the built page on a static server, Chromium, and the Weaviate double.
// Each test gets a fresh browser context and page, and a double reset to its seed.
//
//   const rig = useWorkbenchRig();
//   it("...", async () => { const page = await rig.openWorkbench(); ... rig.double.fault({...}) ... });
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { startWeaviateDouble } from "../../weaviate-double/src/index";
import { launchChromium } from "./browser";
import { startStaticServer, type StaticServer } from "./staticServer";
import { DoubleControl } from "./double";
import { routeClusterToDouble, type ClusterRouteOptions } from "./cluster";

type DoubleOptions = NonNullable<Parameters<typeof startWeaviateDouble>[0]>;
type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

export interface OpenOptions {
  // Route https requests to hosts under weaviate.cloud to the double.
  cluster?: boolean | ClusterRouteOptions;
  // Runs in the page before its own scripts (for example to set window globals).
  initScript?: string;
}

export interface WorkbenchRig {
  readonly double: DoubleControl;
  readonly doubleUrl: string;
  readonly server: StaticServer;
  readonly browser: Browser;
  openWorkbench(options?: OpenOptions): Promise<Page>;
}

export function useWorkbenchRig(doubleOptions: Omit<DoubleOptions, "port"> = {}): WorkbenchRig {
  let server: StaticServer | undefined;
  let browser: Browser | undefined;
  let running: RunningDouble | undefined;
  let control: DoubleControl | undefined;
  let context: BrowserContext | undefined;

  beforeAll(async () => {
    [server, browser, running] = await Promise.all([
      startStaticServer(),
      launchChromium(),
      startWeaviateDouble({ ...doubleOptions, port: 0 }),
    ]);
    control = new DoubleControl(running.url);
  });

  afterAll(async () => {
    await Promise.allSettled([browser?.close(), server?.close(), running?.close()]);
  });

  beforeEach(async () => {
    await control!.reset();
    context = await browser!.newContext({ viewport: { width: 1400, height: 900 } });
  });

  afterEach(async () => {
    await context?.close();
    context = undefined;
  });

  return {
    get double() {
      return control!;
    },
    get doubleUrl() {
      return running!.url;
    },
    get server() {
      return server!;
    },
    get browser() {
      return browser!;
    },
    async openWorkbench(options: OpenOptions = {}) {
      const page = await context!.newPage();
      page.setDefaultTimeout(10_000);
      if (options.initScript) await page.addInitScript(options.initScript);
      if (options.cluster) {
        await routeClusterToDouble(page, running!.url, options.cluster === true ? {} : options.cluster);
      }
      await page.goto(server!.pageUrl);
      await page.locator("main.compass-shell").waitFor();
      return page;
    },
  };
}
