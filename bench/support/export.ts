// The Objects tab's export timed from inside the page, for the benchmarks of the export: the file
// handed over, its size, the longest task meanwhile, and the heap's peak on the way.
import type { CDPSession, Page } from "playwright-core";

// One export: from the press of Export until the page hands the file over (its download link is
// clicked). The download itself is held back; the file's size is read from its address.
export async function pageExport(page: Page): Promise<{ ms: number; bytes: number; longestTask: number }> {
  // No named functions in here: the script runner would wrap them in a helper the page lacks.
  return page.evaluate(async () => {
    let longestTask = 0;
    const tasks = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
    });
    tasks.observe({ type: "longtask" });
    const handed = new Promise<{ at: number; href: string }>((resolve) => {
      const stop = new AbortController();
      document.addEventListener(
        "click",
        (event) => {
          const link = event.target as HTMLAnchorElement;
          if (link.tagName !== "A" || !link.download) return;
          event.preventDefault();
          stop.abort();
          resolve({ at: performance.now(), href: link.href });
        },
        { capture: true, signal: stop.signal },
      );
    });
    const start = performance.now();
    document.querySelector<HTMLButtonElement>(".export-dialog button.export-run")!.click();
    const { at, href } = await handed;
    // Tasks are reported after they end: let the last ones arrive.
    await new Promise<void>((resolve) => setTimeout(resolve, 100));
    for (const entry of tasks.takeRecords()) longestTask = Math.max(longestTask, entry.duration);
    tasks.disconnect();
    const bytes = (await (await fetch(href)).blob()).size;
    return { ms: at - start, bytes, longestTask };
  });
}

// The heap in use, sampled until `running` settles; its peak.
export async function peakHeapWhile(cdp: CDPSession, running: Promise<unknown>): Promise<number> {
  let done = false;
  void running.finally(() => (done = true));
  let peak = 0;
  while (!done) {
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    peak = Math.max(peak, usedSize);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return peak;
}

export const mib = (bytes: number) => (bytes / 1024 / 1024).toFixed(1) + " MiB";
const fmt = (ms: number) => ms.toFixed(0) + " ms";

// The figures of one export against its baseline, as every export benchmark prints them.
export function printExportFigures(
  title: string,
  baseline: { label: string; ms: number },
  run: { ms: number; bytes: number; longestTask: number; peak: number; before: number },
): void {
  console.log(title);
  console.log(`  (a) Export -> file handed over: ${fmt(run.ms)}; ${baseline.label}: ${fmt(baseline.ms)}`);
  console.log(`      ratio = ${(run.ms / baseline.ms).toFixed(2)} (target <= 1.3)`);
  console.log(`  (b) peak JS heap during the export: ${mib(run.peak)} (idle before: ${mib(run.before)})`);
  console.log(`      ratio to the file's size = ${(run.peak / run.bytes).toFixed(2)} (target < 3)`);
  console.log(`  (c) longest task of the page during the export: ${run.longestTask === 0 ? "none over 50 ms" : fmt(run.longestTask)}`);
}
