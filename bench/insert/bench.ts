// Measures, inside the page, what the chunked Insert costs over posting the same batches with a bare
// fetch loop, and whether it keeps the page responsive while it runs (the longest task, from a trace).
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../../tests/weaviate-double/src/index";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";
import { longestTask, TRACE_CATEGORIES, type TraceEvent } from "../support/trace";

const OBJECTS = 100_000;
const BATCH = 100;
// Ten properties, two of each kind the CSV import types.
const KINDS = ["text", "int", "number", "boolean", "text"] as const;
const PROPERTIES = Array.from({ length: 10 }, (_, index) => ({ name: `p${index}`, dataType: [KINDS[index % KINDS.length]] }));

function cell(kind: (typeof KINDS)[number], row: number, column: number): string {
  switch (kind) {
    case "text":
      return `value ${row} ${column}`;
    case "int":
      return String(row * 10 + column);
    case "number":
      return (row / 7).toFixed(3);
    case "boolean":
      return row % 2 ? "true" : "false";
  }
}

function csv(): string {
  const lines = [PROPERTIES.map((property) => property.name).join(",")];
  for (let row = 0; row < OBJECTS; row++) lines.push(PROPERTIES.map((property, column) => cell(property.dataType[0], row, column)).join(","));
  return lines.join("\n") + "\n";
}

// The page's Insert, from the click until the report is shown, between two marks in the trace.
async function pageInsert(page: Page): Promise<number> {
  // No named functions in here: the script runner would wrap them in a helper the page lacks.
  return page.evaluate(async () => {
    const button = document.querySelector<HTMLButtonElement>(".insert-grid .panel-title button")!;
    const ended = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        if (!button.disabled && button.textContent === "Insert" && document.querySelector(".insert-result")) {
          observer.disconnect();
          resolve();
        }
      });
      observer.observe(document.getElementById("root")!, { childList: true, subtree: true, characterData: true, attributes: true });
    });
    performance.mark("insert-start");
    const start = performance.now();
    button.click();
    await ended;
    const ms = performance.now() - start;
    // Let the tasks that follow the last change (the redraw of the report) run into the window.
    await new Promise<void>((resolve) => setTimeout(resolve, 100));
    performance.mark("insert-end");
    return ms;
  });
}

// The batches the page sent (ids included), as the double logged them.
async function sentBatches(url: string): Promise<object[][]> {
  const log = (await (await fetch(`${url}/__double/requests`)).json()) as { method: string; path: string; body: string | null }[];
  return log
    .filter((request) => request.method === "POST" && request.path === "/v1/batch/objects")
    .map((request) => (JSON.parse(request.body!) as { objects: object[] }).objects);
}

// The floor: the same batches posted one after another by a bare fetch loop in the page.
async function plainLoop(page: Page, url: string, batches: object[][]): Promise<number> {
  return page.evaluate(
    async ([target, all]) => {
      const start = performance.now();
      for (const [index, objects] of all.entries()) {
        const response = await fetch(target, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({ objects }),
        });
        const answer = (await response.json()) as unknown[];
        if (!response.ok || answer.length !== objects.length) throw new Error(`batch ${index}: ${response.status}`);
      }
      return performance.now() - start;
    },
    [url, batches] as const,
  );
}

async function storedCount(url: string): Promise<number> {
  const response = await fetch(`${url}/v1/graphql`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ query: "{ Aggregate { Item { meta { count } } } }" }),
  });
  return ((await response.json()) as { data: { Aggregate: { Item: { meta: { count: number } }[] } } }).data.Aggregate.Item[0].meta.count;
}

async function main(): Promise<void> {
  const double = await startWeaviateDouble({
    port: 0,
    seed: { classes: [{ class: "Item", vectorizer: "none", properties: PROPERTIES }], objects: [] },
  });
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page = await context.newPage();
    page.setDefaultTimeout(600_000);
    await page.goto(server.pageUrl);
    await page.locator("main.compass-shell").waitFor();
    await page.fill("#endpoint", double.url);
    await page.click("form.connection-panel button[type=submit]");
    await page.locator(".tabs button", { hasText: /^insert$/ }).click();
    await page.locator(".insert-grid textarea").waitFor();
    await page.selectOption(".insert-toolbar select.batch-size", String(BATCH));
    await page.setInputFiles(".insert-toolbar .file-input input", { name: "items.csv", mimeType: "text/csv", buffer: Buffer.from(csv()) });
    await page.locator(".insert-toolbar .file-name", { hasText: /^items\.csv$/ }).waitFor();
    // The rows are in once the editor has switched to its window for texts of very many lines.
    await page.locator(".insert-grid .payload-window textarea").waitFor();

    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    const runMs = await pageInsert(page);
    const trace = JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: TraceEvent[] };
    const task = longestTask(trace.traceEvents, "insert-start", "insert-end");
    const cards = await page.locator(".insert-result .summary-grid article").allTextContents();
    if (cards[0] !== `Inserted${OBJECTS}` || (await storedCount(double.url)) !== OBJECTS) {
      throw new Error(`the Insert did not store every object: ${cards.join(", ")}`);
    }
    const batches = await sentBatches(double.url);
    if (batches.length !== OBJECTS / BATCH) throw new Error(`the Insert sent ${batches.length} batches`);
    await fetch(`${double.url}/__double/reset`, { method: "POST" });
    // Traced as the Insert was, so the cost of tracing falls on both sides.
    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    const floor = await plainLoop(page, `${double.url}/v1/batch/objects`, batches);
    await browser.stopTracing();
    if ((await storedCount(double.url)) !== OBJECTS) throw new Error("the plain loop did not store every object");

    const fmt = (ms: number) => ms.toFixed(1) + " ms";
    console.log(`insert: ${OBJECTS} objects of ${PROPERTIES.length} properties, batches of ${BATCH}`);
    console.log(`(a) chunked Insert: ${fmt(runMs)}; plain fetch loop of the same batches: ${fmt(floor)}`);
    console.log(`    ratio = ${(runMs / floor).toFixed(2)} (target <= 1.2)`);
    console.log(`(b) longest task of the page during the Insert: ${fmt(task.ms)} (target <= 100 ms), ${fmt(task.atMs)} after the click`);
    console.log(`    ${task.attribution}`);
  } finally {
    await browser.close();
    await server.close();
    await double.close();
  }
}

await main();
