// Measures, inside the page, what one more page of Browse costs and whether the pages seen pile up.
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../../tests/weaviate-double/src/index";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";
import { heapUsed, openConnectedWorkbench } from "../support/workbench";
import { median, nextPage } from "../support/pager";

const OBJECTS = 100_000;
const PAGES = 50;
const LIMIT = 10;

// The floor: the same REST page fetched and read by the page's own fetch.
async function plainFetch(page: Page, url: string): Promise<number> {
  return page.evaluate(async (target) => {
    const start = performance.now();
    const response = await fetch(target);
    const body = (await response.json()) as { objects?: unknown[] };
    if (body.objects?.length !== 10) throw new Error("the plain fetch did not read a full page");
    return performance.now() - start;
  }, url);
}


async function main(): Promise<void> {
  const double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS } });
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const { context, page } = await openConnectedWorkbench(browser, server.pageUrl, double.url);
    const cdp = await context.newCDPSession(page);
    await page.locator(".tabs button", { hasText: /^objects$/ }).click();
    await page.locator(".page-range", { hasText: `Objects 1–${LIMIT}` }).waitFor();
    await page.locator(".object-count").waitFor();
    const className = (await page.textContent(".header-title"))!;
    const firstHeap = await heapUsed(cdp);

    const pageTimes: number[] = [];
    const fetchTimes: number[] = [];
    for (let shown = 2; shown <= PAGES; shown++) {
      const after = await page.locator(".json-list > .object-card .object-id").last().getAttribute("title");
      const url = `${double.url}/v1/objects?class=${className}&limit=${LIMIT}&after=${after}`;
      pageTimes.push(await nextPage(page, `Objects ${(shown - 1) * LIMIT + 1}–${shown * LIMIT}`));
      fetchTimes.push(await plainFetch(page, url));
    }
    const lastHeap = await heapUsed(cdp);

    const perPage = median(pageTimes);
    const floor = median(fetchTimes);
    const fmt = (ms: number) => ms.toFixed(1) + " ms";
    const mib = (bytes: number) => (bytes / 1024 / 1024).toFixed(1) + " MiB";
    console.log(`pages: ${OBJECTS} objects in one class, ${LIMIT} a page, Next to page ${PAGES}, medians of ${pageTimes.length}`);
    console.log(`(a) Next -> page shown: ${fmt(perPage)}; plain fetch of the same REST page: ${fmt(floor)}`);
    console.log(`    ratio = ${(perPage / floor).toFixed(2)} (target <= 1.5)`);
    console.log(`(b) JS heap after page ${PAGES}: ${mib(lastHeap)}; after page 1: ${mib(firstHeap)}`);
    console.log(`    ratio = ${(lastHeap / firstHeap).toFixed(2)} (target <= 1.2)`);
  } finally {
    await browser.close();
    await server.close();
    await double.close();
  }
}

await main();
