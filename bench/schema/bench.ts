// Measures, inside the page, how long the workbench takes to paint a large schema and to filter it.
import type { Page } from "playwright-core";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";

const CLASSES = 1000;
const PROPERTIES = 20;
const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const ENDPOINT = "http://bench-weaviate.invalid:8080";
const TYPES = ["text", "int", "number", "boolean", "date", "text[]", "Author"];

function bigSchema() {
  return {
    classes: Array.from({ length: CLASSES }, (_, c) => ({
      class: "BenchClass" + String(c).padStart(4, "0"),
      description: "Benchmark class number " + c,
      vectorizer: c % 2 ? "none" : "text2vec-openai",
      vectorIndexType: "hnsw",
      replicationConfig: { factor: 1 },
      properties: Array.from({ length: PROPERTIES }, (_, p) => ({
        name: "field" + p,
        description: p % 3 ? "" : "Property " + p + " of class " + c,
        dataType: [TYPES[p % TYPES.length]],
        tokenization: p % 2 ? "word" : undefined,
        indexFilterable: p % 4 !== 0,
        indexSearchable: p % 5 !== 0,
      })),
    })),
  };
}

// Records when the schema response arrives, before the page's own script runs.
const INSTRUMENT = `
  const pageFetch = window.fetch;
  window.fetch = async (...args) => {
    const response = await pageFetch(...args);
    if (String(args[0]).endsWith("/v1/schema")) window.__schemaArrived = performance.now();
    return response;
  };
  window.__painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
`;

function median(values: number[]): number {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}

async function openPage(page: Page, pageUrl: string, body: string): Promise<void> {
  await page.route("http://bench-weaviate.invalid:8080/**", (route) =>
    route.fulfill({ status: 200, contentType: "application/json", headers: { "access-control-allow-origin": "*" }, body }),
  );
  await page.addInitScript(INSTRUMENT);
  await page.goto(pageUrl);
  await page.locator("main.compass-shell").waitFor();
}

// (a): connect, then wait until every Overview card is in the document, laid out and painted.
async function measureOverview(page: Page): Promise<number> {
  await page.fill("#endpoint", ENDPOINT);
  return page.evaluate(async (expected) => {
    const w = window as unknown as { __schemaArrived?: number; __painted(): Promise<void> };
    w.__schemaArrived = undefined;
    const complete = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        if (document.querySelectorAll(".overview-card").length === expected) {
          observer.disconnect();
          resolve();
        }
      });
      observer.observe(document.getElementById("root")!, { childList: true, subtree: true });
    });
    document.querySelector<HTMLButtonElement>("form.connection-panel button[type=submit]")!.click();
    await complete;
    document.body.getBoundingClientRect();
    await w.__painted();
    return performance.now() - w.__schemaArrived!;
  }, CLASSES);
}

// The floor: the same markup as static HTML, parsed, laid out and painted with the same style sheet.
async function measureStatic(page: Page, html: string): Promise<number> {
  return page.evaluate(async (markup) => {
    const w = window as unknown as { __painted(): Promise<void> };
    document.getElementById("root")?.remove();
    document.getElementById("static-root")?.remove();
    await w.__painted();
    const start = performance.now();
    const holder = document.createElement("div");
    holder.id = "static-root";
    holder.innerHTML = markup;
    document.body.appendChild(holder);
    document.body.getBoundingClientRect();
    await w.__painted();
    return performance.now() - start;
  }, html);
}

// (b): one keystroke in the class search, until the class list has changed and is painted.
async function measureKeystroke(page: Page, text: string): Promise<number> {
  return page.evaluate(async (value) => {
    const w = window as unknown as { __painted(): Promise<void> };
    const input = document.querySelector<HTMLInputElement>("input.class-search")!;
    const tree = document.querySelector(".class-tree")!;
    await w.__painted();
    const changed = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        observer.disconnect();
        resolve();
      });
      observer.observe(tree, { childList: true, subtree: true });
    });
    const start = performance.now();
    input.value = value;
    input.dispatchEvent(new Event("input", { bubbles: true }));
    await changed;
    document.body.getBoundingClientRect();
    await w.__painted();
    return performance.now() - start;
  }, text);
}

async function main(): Promise<void> {
  const body = JSON.stringify(bigSchema());
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const overview: number[] = [];
    const floor: number[] = [];
    const narrow: number[] = [];
    const widen: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
      const page = await context.newPage();
      await openPage(page, server.pageUrl, body);
      overview.push(await measureOverview(page));
      if ((await page.locator(".class-tree button").count()) !== CLASSES) throw new Error("the rail did not list every class");
      narrow.push(await measureKeystroke(page, "7"));
      widen.push(await measureKeystroke(page, ""));
      const html = await page.evaluate(() => document.getElementById("root")!.innerHTML);
      floor.push(await measureStatic(page, html));
      await context.close();
    }
    const a = median(overview);
    const base = median(floor);
    const b = median(narrow);
    const bBack = median(widen);
    const fmt = (ms: number) => ms.toFixed(1) + " ms";
    console.log(`schema: ${CLASSES} classes x ${PROPERTIES} properties, ${RUNS} runs, medians`);
    console.log(`(a) schema response -> Overview painted: ${fmt(a)}; baseline static HTML parse+layout+paint: ${fmt(base)}`);
    console.log(`    ratio (a)/static = ${(a / base).toFixed(2)} (target <= 2)`);
    console.log(`(b) class-search keystroke "7" -> rail repainted: ${fmt(b)}; ratio (b)/(a) = ${(b / a).toFixed(3)} (target <= 0.1)`);
    console.log(`    clearing the search again (all ${CLASSES} back): ${fmt(bBack)}; ratio/(a) = ${(bBack / a).toFixed(3)}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
