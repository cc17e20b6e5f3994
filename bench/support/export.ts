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
