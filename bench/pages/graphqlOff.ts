// Browse page by page with a filter on a server without GraphQL and REST Search, where each page is a
// Search call of the gRPC API's JSON form: what one more page costs the page over the same call made by
// a bare fetch from the page itself.
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../../tests/weaviate-double/src/index";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";
import { addFilter, objectsSel } from "../../tests/e2e/support/objectsTab";
import { openConnectedWorkbench } from "../support/workbench";
import { median, nextPage } from "../support/pager";
import { grpcCallTimer, grpcCallsOf } from "../support/grpcCalls";

const OBJECTS = 100_000;
const PAGES = 50;
const LIMIT = 10;

// The floor: the page's last Search call again, sent and read by the page's own fetch.
async function plainFetch(page: Page, url: string, body: string): Promise<number> {
  const { ms, results } = await grpcCallTimer(page, url, [body]);
  if (results !== LIMIT) throw new Error("the plain fetch did not read a full page");
  return ms;
}

async function main(): Promise<void> {
  const double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS }, graphql: false, restSearch: "off" });
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const { page } = await openConnectedWorkbench(browser, server.pageUrl, double.url);
    await page.locator(".tabs button", { hasText: /^objects$/ }).click();
    await page.locator(".page-range", { hasText: `Objects 1–${LIMIT}` }).waitFor();
    const searches = grpcCallsOf(page, "Search");
    // Half of the class: every other object.
    await addFilter(page, "boolean4", "Equal", "true");
    await page.click(objectsSel.search);
    await page.locator(".object-count", { hasText: /^50,000 objects$/ }).waitFor();
    await page.locator(objectsSel.search, { hasText: /^Search$/ }).waitFor();
    if (searches.sent.length !== 1) throw new Error(`the filtered Browse sent ${searches.sent.length} Search calls, not one`);

    const pageTimes: number[] = [];
    const fetchTimes: number[] = [];
    for (let shown = 2; shown <= PAGES; shown++) {
      pageTimes.push(await nextPage(page, `Objects ${(shown - 1) * LIMIT + 1}–${shown * LIMIT}`));
      if (searches.sent.length !== shown) throw new Error(`page ${shown} was not one Search call`);
      fetchTimes.push(await searches.aside(() => plainFetch(page, searches.url, searches.sent[shown - 1])));
    }
    const offsets = searches.sent.map((body) => (JSON.parse(body) as { offset?: number }).offset ?? 0);
    if (offsets.some((offset, i) => offset !== i * LIMIT)) throw new Error(`the pages were read at offsets ${offsets.join(", ")}`);

    const perPage = median(pageTimes);
    const floor = median(fetchTimes);
    const fmt = (ms: number) => ms.toFixed(1) + " ms";
    console.log(`pages, GraphQL and REST Search off: ${OBJECTS} objects in one class, a filter matching half, ${LIMIT} a page through the gRPC API's Search, Next to page ${PAGES}, medians of ${pageTimes.length}`);
    console.log(`(a) Next -> page shown: ${fmt(perPage)}; plain fetch of the same Search call: ${fmt(floor)}`);
    console.log(`    ratio = ${(perPage / floor).toFixed(2)} (target <= 1.5)`);
  } finally {
    await browser.close();
    await server.close();
    await double.close();
  }
}

await main();
