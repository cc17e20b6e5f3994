// The whole CSV import in Chromium: from the file chosen in the Insert tab's control to the editor filled
// and painted, against reading the same file as text alone (the floor). Also reports where the time
// went, and the longest task and frame meanwhile: how long the page could not answer the user, and, from
// a trace of one more import, what that task was spent on. Then one character typed into the imported
// text, against the same typed into the template.
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "../../tests/e2e/support/browser";
import { startStaticServer } from "../../tests/e2e/support/staticServer";
import { longestTask, TRACE_CATEGORIES, type TraceEvent } from "../support/trace";
import { BENCH_CLASS, generateCsv } from "./generate";

const ROWS = Number(process.env.BENCH_CSV_ROWS ?? 100_000);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const ENDPOINT = "http://bench-weaviate.invalid:8080";

// Runs before the page's scripts: notes (and marks) when a file control changes, when the
// file has been read, when the editor's text is written, and every long task and frame.
const INSTRUMENT = `
  const bench = (window.__csvBench = { chosenAt: 0, readAt: 0, filledAt: 0, filledLength: 0, tasks: [], frames: [] });
  document.addEventListener("change", (event) => {
    const input = event.target;
    if (input instanceof HTMLInputElement && input.type === "file" && input.files.length > 0) {
      bench.chosenAt = performance.now();
      performance.mark("import-start");
    }
  }, true);
  const blobText = Blob.prototype.text;
  Blob.prototype.text = function () {
    return blobText.call(this).then((text) => { bench.readAt = performance.now(); return text; });
  };
  const value = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value");
  Object.defineProperty(HTMLTextAreaElement.prototype, "value", {
    configurable: true,
    get() { return value.get.call(this); },
    set(text) { value.set.call(this, text); bench.filledAt = performance.now(); bench.filledLength = text.length; },
  });
  // A long task is one task of script; a long animation frame also holds the rendering (style, layout,
  // paint) that followed it, which is where a huge text area spends its time.
  const record = (type, entries) => {
    for (const entry of entries) (type === "longtask" ? bench.tasks : bench.frames).push([entry.startTime, entry.duration]);
  };
  const observers = ["longtask", "long-animation-frame"].map((type) => {
    const observer = new PerformanceObserver((found) => record(type, found.getEntries()));
    observer.observe({ type, buffered: true });
    return [type, observer];
  });
  bench.flush = () => observers.forEach(([type, observer]) => record(type, observer.takeRecords()));
  window.__painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
`;

interface ImportRun {
  // Each long task as [ms after the choice, ms long].
  tasks: [number, number][];
  phases: Record<string, number>;
  importMs: number;
  readMs: number;
  longestTaskMs: number;
  longestFrameMs: number;
  filledLength: number;
  typingMs?: number;
  templateTypingMs?: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}

async function openInsertTab(page: Page, pageUrl: string): Promise<void> {
  const schema = JSON.stringify({ classes: [BENCH_CLASS] });
  await page.route(ENDPOINT + "/**", (route) => {
    const request = route.request();
    const cors = { "access-control-allow-origin": "*", "access-control-allow-headers": "content-type" };
    if (request.method() === "OPTIONS") return route.fulfill({ status: 204, headers: cors });
    // A batch answers one SUCCESS per object sent, so the Result shows how many rows the editor held.
    const body = request.method() === "POST" ? JSON.stringify((request.postDataJSON() as { objects: unknown[] }).objects.map(() => ({ result: { status: "SUCCESS" } }))) : schema;
    return route.fulfill({ status: 200, contentType: "application/json", headers: cors, body });
  });
  await page.addInitScript(INSTRUMENT);
  await page.goto(pageUrl);
  await page.fill("#endpoint", ENDPOINT);
  await page.click("form.connection-panel button[type=submit]");
  await page.locator(".tabs button", { hasText: /^insert$/ }).click();
  await page.locator(".insert-toolbar .mode-group select").selectOption("batch");
}

async function importOnce(page: Page, csv: Buffer): Promise<Omit<ImportRun, "readMs">> {
  await page.evaluate(() => {
    const bench = (window as unknown as { __csvBench: { filledAt: number; tasks: unknown[]; frames: unknown[] } }).__csvBench;
    bench.filledAt = 0;
    bench.tasks = [];
    bench.frames = [];
  });
  await page.setInputFiles(".file-input input", { name: "bench.csv", mimeType: "text/csv", buffer: csv });
  return page.evaluate(async () => {
    const w = window as unknown as {
      __csvBench: { chosenAt: number; readAt: number; filledAt: number; filledLength: number; tasks: [number, number][]; frames: [number, number][]; flush(): void };
      __painted(): Promise<void>;
    };
    const bench = w.__csvBench;
    while (bench.filledAt < bench.chosenAt) await new Promise((resolve) => setTimeout(resolve, 5));
    await w.__painted();
    const paintedAt = performance.now();
    // Let the frame's own timing entries arrive.
    await new Promise((resolve) => setTimeout(resolve, 300));
    bench.flush();
    const importMs = paintedAt - bench.chosenAt;
    const phases = { read: bench.readAt - bench.chosenAt, process: bench.filledAt - bench.readAt, render: paintedAt - bench.filledAt };
    const [longestTaskMs, longestFrameMs] = [bench.tasks, bench.frames].map((entries) =>
      Math.max(0, ...entries.filter(([start]) => start >= bench.chosenAt - 1).map(([, duration]) => duration)),
    );
    const filledLength = bench.filledLength;
    // Each long task as [ms after the choice, ms long].
    const tasks = bench.tasks.filter(([start]) => start >= bench.chosenAt - 1).map(([start, duration]): [number, number] => [Math.round(start - bench.chosenAt), Math.round(duration)]);
    return { importMs, longestTaskMs, longestFrameMs, filledLength, tasks, phases };
  });
}

// Submits the editor and checks that the batch sent held every row.
async function checkEveryRowSent(page: Page, rows: number): Promise<void> {
  await page.locator(".insert-grid .panel-title button").click();
  const inserted = page.locator(".summary-grid strong").first();
  await inserted.waitFor();
  const count = Number(await inserted.textContent());
  if (count !== rows) throw new Error(`the editor held ${count} rows, not ${rows}`);
}

// The floor, in the same fresh page before the import: the same file chosen in a plain file input of
// its own, from its change event to the text read.
async function readOnce(page: Page, csv: Buffer): Promise<number> {
  await page.evaluate(() => {
    const input = document.createElement("input");
    input.type = "file";
    input.id = "bench-floor";
    input.addEventListener("change", async () => {
      const start = performance.now();
      const text = await input.files![0].text();
      (window as unknown as { __floorMs: number }).__floorMs = text.length > 0 ? performance.now() - start : -1;
    });
    document.body.append(input);
  });
  await page.setInputFiles("#bench-floor", { name: "bench.csv", mimeType: "text/csv", buffer: csv });
  const floor = await page.waitForFunction(() => (window as unknown as { __floorMs?: number }).__floorMs, undefined, { polling: 50 });
  const readMs = (await floor.jsonValue()) as number;
  await page.evaluate(() => document.getElementById("bench-floor")!.remove());
  if (readMs <= 0) throw new Error("the floor read gave no text");
  return readMs;
}

// One character typed into the editor's first visible lines: from its keydown to the next frame
// painted, median of a few.
async function keystrokeMs(page: Page): Promise<number> {
  await page.click(".insert-grid textarea", { position: { x: 60, y: 30 } });
  const times: number[] = [];
  for (let stroke = 0; stroke < 7; stroke++) {
    await page.evaluate(() => {
      document.addEventListener("keydown", () => ((window as unknown as { __keyAt: number }).__keyAt = performance.now()), { capture: true, once: true });
    });
    await page.keyboard.press("7");
    times.push(
      await page.evaluate(async () => {
        const w = window as unknown as { __keyAt: number; __painted(): Promise<void> };
        await w.__painted();
        return performance.now() - w.__keyAt;
      }),
    );
  }
  return median(times);
}

// One more import in a fresh page, traced between two marks: the longest task and what it was spent on.
async function tracedImport(browser: Browser, pageUrl: string, csv: Buffer): Promise<ReturnType<typeof longestTask>> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(120_000);
    await openInsertTab(page, pageUrl);
    // The trace starts with the file's change event: the task that hands the file to the page belongs
    // to the test driver, not to the import.
    await browser.startTracing(page, { categories: TRACE_CATEGORIES });
    await importOnce(page, csv);
    await page.evaluate(() => performance.mark("import-end"));
    const trace = JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: TraceEvent[] };
    return longestTask(trace.traceEvents, "import-start", "import-end");
  } finally {
    await context.close();
  }
}

async function main(): Promise<void> {
  const { text, rows } = generateCsv({ rows: ROWS });
  const csv = Buffer.from(text, "utf8");
  const server = await startStaticServer();
  const browser = await launchChromium();
  try {
    const runs: ImportRun[] = [];
    for (let run = 0; run < RUNS; run++) {
      const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
      const page = await context.newPage();
      page.setDefaultTimeout(120_000);
      await openInsertTab(page, server.pageUrl);
      const readMs = await readOnce(page, csv);
      runs.push({ ...(await importOnce(page, csv)), readMs });
      await checkEveryRowSent(page, rows);
      const typingMs = await keystrokeMs(page);
      await page.click(".insert-toolbar button.secondary");
      await page.locator(".payload-window").waitFor({ state: "detached" });
      const templateTypingMs = await keystrokeMs(page);
      Object.assign(runs[runs.length - 1], { typingMs, templateTypingMs });
      if (process.env.BENCH_VERBOSE) console.log(JSON.stringify(runs[runs.length - 1]));
      await context.close();
    }
    const traced = await tracedImport(browser, server.pageUrl, csv);
    const importMs = median(runs.map((run) => run.importMs));
    const readMs = median(runs.map((run) => run.readMs));
    const longest = median(runs.map((run) => run.longestTaskMs));
    const longestFrame = median(runs.map((run) => run.longestFrameMs));
    const phase = (name: string) => median(runs.map((run) => run.phases[name])).toFixed(0) + " ms";
    const mb = (csv.length / 1048576).toFixed(1);
    console.log(`csv import in Chromium: ${rows} rows x 10 columns, ${mb} MB, ${RUNS} runs, medians`);
    console.log(`  file chosen -> editor filled and painted: ${importMs.toFixed(0)} ms (the text area holds ${runs[0].filledLength} characters of it)`);
    console.log(`  baseline, reading the file as text alone: ${readMs.toFixed(0)} ms`);
    console.log(`  ratio import/read = ${(importMs / readMs).toFixed(2)}`);
    console.log(`  of the import: read ${phase("read")}, parse + type + pretty-print ${phase("process")}, text area filled, laid out and painted ${phase("render")}`);
    console.log(`  longest task while importing: ${longest.toFixed(0)} ms (target <= 100 ms); longest frame (script and rendering): ${longestFrame.toFixed(0)} ms`);
    console.log(`  traced import: longest task ${traced.ms.toFixed(1)} ms, ${traced.atMs.toFixed(0)} ms into the import; ${traced.attribution}`);
    const typing = median(runs.map((run) => run.typingMs!));
    const templateTyping = median(runs.map((run) => run.templateTypingMs!));
    console.log(`  one character typed into the imported text -> painted: ${typing.toFixed(1)} ms`);
    console.log(`  baseline, the same into the template (a few lines): ${templateTyping.toFixed(1)} ms; ratio ${(typing / templateTyping).toFixed(2)}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
