// Measures, inside the page, what the Objects tab's export of a whole class costs over reading the same
// pages with a bare fetch loop, how much of the page's heap it takes on the way, and whether any task
// of the page runs long meanwhile.
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../../tests/weaviate-double/src/index";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";
import { heapUsed, openConnectedWorkbench } from "../support/workbench";
import { mib, pageExport, peakHeapWhile, printExportFigures } from "../support/export";

const OBJECTS = 100_000;
const PAGE = 100;
const FORMATS = ["JSON Lines", "CSV"] as const;

// The floor: the same cursor pages fetched and read by the page's own fetch, one after another.
async function plainLoop(page: Page, base: string): Promise<number> {
  return page.evaluate(
    async ([listing, size]) => {
      const start = performance.now();
      let read = 0;
      for (let after = ""; ; ) {
        const body = (await (await fetch(`${listing}&limit=${size}&after=${after}`)).json()) as { objects: { id: string }[] };
        read += body.objects.length;
        if (body.objects.length < size) break;
        after = body.objects[body.objects.length - 1].id;
      }
      if (read === 0) throw new Error("the plain loop read nothing");
      return performance.now() - start;
    },
    [base, PAGE] as const,
  );
}

async function main(): Promise<void> {
  const double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS } });
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const { context, page } = await openConnectedWorkbench(browser, server.pageUrl, double.url);
    page.setDefaultTimeout(600_000);
    const cdp = await context.newCDPSession(page);
    await page.locator(".tabs button", { hasText: /^objects$/ }).click();
    await page.locator(".object-count").waitFor();
    const className = (await page.textContent(".header-title"))!;
    console.log(`export: ${OBJECTS} objects of one class, pages of ${PAGE}, no vectors`);

    for (const format of FORMATS) {
      await page.click("button.export-btn");
      await page.locator(".export-dialog .export-option", { hasText: new RegExp(`^${format}$`) }).click();
      await page.locator(".export-dialog .export-option", { hasText: /^All objects of / }).click();
      const before = await heapUsed(cdp);
      const run = pageExport(page);
      const peak = await peakHeapWhile(cdp, run);
      const { ms, bytes, longestTask } = await run;
      await page.locator(".export-dialog .export-done").waitFor();
      await page.click(".export-dialog button.export-cancel");
      const floor = await plainLoop(page, `${double.url}/v1/objects?class=${className}`);
      printExportFigures(`${format}: file ${mib(bytes)}`, { label: "plain fetch loop of the same pages", ms: floor }, { ms, bytes, longestTask, peak, before });
    }
  } finally {
    await browser.close();
    await server.close();
    await double.close();
  }
}

await main();
