// The built workbench in a fresh Chromium context, connected to a Weaviate double, for the benchmarks
// that drive the page.
import type { Browser, BrowserContext, CDPSession, Page } from "playwright-core";

export async function openConnectedWorkbench(browser: Browser, pageUrl: string, doubleUrl: string): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await page.goto(pageUrl);
  await page.locator("main.compass-shell").waitFor();
  await page.fill("#endpoint", doubleUrl);
  await page.click("form.connection-panel button[type=submit]");
  return { context, page };
}

// The JavaScript heap in use after a full garbage collection.
export async function heapUsed(cdp: CDPSession): Promise<number> {
  await cdp.send("HeapProfiler.collectGarbage");
  return (await cdp.send("Runtime.getHeapUsage")).usedSize;
}
