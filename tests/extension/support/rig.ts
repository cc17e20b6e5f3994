// One rig per test file: Chromium with the unpacked extension, and the Weaviate double on loopback. Each
// test gets a double reset to its seed; its pages are closed after it.
//
//   const rig = useExtensionRig();
//   it("...", async () => { const page = await rig.openWorkbench(); ... });
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../../weaviate-double/src/index";
import { DoubleControl } from "../../e2e/support/double";
import { launchWithExtension, type ExtensionBrowser } from "./extensionBrowser";
import { UNPACKED_DIR } from "./paths";
import { startTlsFront, testCaSpkiHash, type TlsFront } from "./tlsFront";

type DoubleOptions = NonNullable<Parameters<typeof startWeaviateDouble>[0]>;
type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

export interface ExtensionRig {
  readonly double: DoubleControl;
  readonly doubleUrl: string;
  readonly doublePort: number;
  readonly browser: ExtensionBrowser;
  // The TLS front of the double, when the rig has cloud hosts.
  readonly front: TlsFront;
  // The extension's page in a tab of its own, rendered.
  openWorkbench(): Promise<Page>;
}

export interface RigOptions {
  double?: Omit<DoubleOptions, "port">;
  // Host names that the browser resolves to a TLS front of the double on loopback (port 443 included),
  // with the test CA trusted for them.
  tlsHosts?: string[];
}

export function useExtensionRig(options: RigOptions = {}): ExtensionRig {
  let browser: ExtensionBrowser | undefined;
  let running: RunningDouble | undefined;
  let control: DoubleControl | undefined;
  let front: TlsFront | undefined;

  beforeAll(async () => {
    running = await startWeaviateDouble({ ...options.double, port: 0 });
    control = new DoubleControl(running.url);
    const args: string[] = [];
    if (options.tlsHosts) {
      front = await startTlsFront(options.tlsHosts, running.port);
      const rules = options.tlsHosts.map((host) => `MAP ${host} 127.0.0.1:${front!.port}`).join(", ");
      args.push(`--host-resolver-rules=${rules}`, `--ignore-certificate-errors-spki-list=${testCaSpkiHash()}`);
    }
    browser = await launchWithExtension(UNPACKED_DIR, { args });
  });

  afterAll(async () => {
    await Promise.allSettled([browser?.close(), running?.close(), front?.close()]);
  });

  beforeEach(async () => {
    await control!.reset();
    front?.requests.splice(0);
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
    get front() {
      return front!;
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
