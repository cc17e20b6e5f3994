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

// The same for the gRPC API's JSON form: the very request the page sent for its last page.
async function plainGrpcFetch(page: Page, url: string, body: string): Promise<number> {
  return page.evaluate(
    async ([target, message]) => {
      const start = performance.now();
      const response = await fetch(target, {
        method: "POST",
        headers: { "Content-Type": "application/json", "Connect-Protocol-Version": "1" },
        body: message,
      });
      const reply = (await response.json()) as { results?: unknown[] };
      if (reply.results?.length !== 10) throw new Error("the plain fetch did not read a full page");
      return performance.now() - start;
    },
    [url, body] as const,
  );
}

const SEARCH = "/v1/grpc-web/weaviate.v1.Weaviate/Search";

// The body of the last Search the page sent, from the double's log.
async function lastSearchBody(doubleUrl: string): Promise<string> {
  const log = (await (await fetch(doubleUrl + "/__double/requests")).json()) as { method: string; path: string; body: string }[];
  const searches = log.filter((r) => r.method === "POST" && r.path === SEARCH);
  return searches[searches.length - 1].body;
}

// With GraphQL and REST Search off, a filtered Browse pages through the gRPC API: Next against a plain
// fetch of the same Search request.
async function grpcRoadRun(browser: Awaited<ReturnType<typeof launchChromium>>, pageUrl: string): Promise<void> {
  const double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS }, graphql: false, restSearch: "off" });
  try {
    const { context, page } = await openConnectedWorkbench(browser, pageUrl, double.url);
    await page.locator(".tabs button", { hasText: /^objects$/ }).click();
    await page.locator(".page-range", { hasText: `Objects 1–${LIMIT}` }).waitFor();
    await page.click("button.filter-add");
    const row = page.locator(".filter-row").last();
    await row.locator("select.filter-property").selectOption("boolean4");
    await row.locator("select.filter-operator").selectOption("Equal");
    await row.locator(".filter-value").selectOption("true");
    await Promise.all([page.waitForResponse((r) => new URL(r.url()).pathname === SEARCH), page.click("button.search-run-btn")]);
    await page.locator(".page-range", { hasText: `Objects 1–${LIMIT}` }).waitFor();
    const pageTimes: number[] = [];
    const fetchTimes: number[] = [];
    for (let shown = 2; shown <= PAGES; shown++) {
      pageTimes.push(await nextPage(page, `Objects ${(shown - 1) * LIMIT + 1}–${shown * LIMIT}`));
      fetchTimes.push(await plainGrpcFetch(page, double.url + SEARCH, await lastSearchBody(double.url)));
    }
    const perPage = median(pageTimes);
    const floor = median(fetchTimes);
    console.log(`(c) GraphQL off, a filter, through the gRPC API: Next -> page shown: ${perPage.toFixed(1)} ms; plain fetch of the same Search: ${floor.toFixed(1)} ms`);
    console.log(`    ratio = ${(perPage / floor).toFixed(2)} (target <= 1.5)`);
    await context.close();
  } finally {
    await double.close();
  }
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
    await grpcRoadRun(browser, server.pageUrl);
  } finally {
    await browser.close();
    await server.close();
    await double.close();
  }
}

await main();
