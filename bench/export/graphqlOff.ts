// The Objects tab's filtered export on a server without GraphQL and REST Search, where every page is a
// Search call of the gRPC API's JSON form (offset pages of 100): what the export costs over the same
// calls made by a bare fetch loop in the page, how much of the heap it takes, and its longest task.
import { startWeaviateDouble } from "../../tests/weaviate-double/src/index";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";
import { addFilter, objectsSel } from "../../tests/e2e/support/objectsTab";
import { heapUsed, openConnectedWorkbench } from "../support/workbench";
import { mib, pageExport, peakHeapWhile, printExportFigures } from "../support/export";
import { grpcCallTimer, grpcCallsOf } from "../support/grpcCalls";

const OBJECTS = 100_000;
const MATCHING = OBJECTS / 2;
const RUNS = [
  { format: "JSON Lines", vectors: false },
  { format: "CSV", vectors: false },
  { format: "JSON Lines", vectors: true },
] as const;

async function main(): Promise<void> {
  // Offset paging through the whole match: the server's bound on offset + limit raised past it, as for
  // any export this large by offset.
  const double = await startWeaviateDouble({
    port: 0,
    generate: { classes: 1, objects: OBJECTS },
    graphql: false,
    restSearch: "off",
    queryMaximumResults: OBJECTS,
  });
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const { context, page } = await openConnectedWorkbench(browser, server.pageUrl, double.url);
    page.setDefaultTimeout(600_000);
    const cdp = await context.newCDPSession(page);
    await page.locator(".tabs button", { hasText: /^objects$/ }).click();
    await page.locator(".object-count").waitFor();
    // Half of the class: every other object.
    await addFilter(page, "boolean4", "Equal", "true");
    await page.click(objectsSel.search);
    await page.locator(".object-count", { hasText: /^50,000 objects$/ }).waitFor();
    await page.locator(objectsSel.search, { hasText: /^Search$/ }).waitFor();
    console.log(`export, GraphQL and REST Search off: ${OBJECTS} objects of one class, a filter matching ${MATCHING}, pages of 100 through the gRPC API's Search`);

    for (const { format, vectors } of RUNS) {
      await page.click("button.export-btn");
      await page.locator(".export-dialog .export-option", { hasText: new RegExp(`^${format}$`) }).click();
      await page.locator(".export-dialog .export-option", { hasText: /^All objects of / }).click();
      await page.locator(".export-dialog .export-vectors input").setChecked(vectors);
      const searches = grpcCallsOf(page, "Search");
      const before = await heapUsed(cdp);
      const run = pageExport(page);
      const peak = await peakHeapWhile(cdp, run);
      const { ms, bytes, longestTask } = await run;
      await page.locator(".export-dialog .export-done").waitFor();
      await page.click(".export-dialog button.export-cancel");
      const floor = await searches.aside(() => grpcCallTimer(page, searches.url, searches.sent));
      if (floor.results !== MATCHING) throw new Error(`the export's ${searches.sent.length} Search calls read ${floor.results} objects, not ${MATCHING}`);
      printExportFigures(
        `${format}${vectors ? " with vectors" : ""}: file ${mib(bytes)}, ${searches.sent.length} Search calls`,
        { label: "plain fetch loop of the same calls", ms: floor.ms },
        { ms, bytes, longestTask, peak, before },
      );
    }
  } finally {
    await browser.close();
    await server.close();
    await double.close();
  }
}

await main();
