// Browse's pager driven from inside the page, for the benchmarks that time one more page.
import type { Page } from "playwright-core";

export function median(values: number[]): number {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}

// One Next: from the click until the next page's range is shown, idle and painted.
export async function nextPage(page: Page, range: string): Promise<number> {
  // No named functions in here: the script runner would wrap them in a helper the page lacks.
  return page.evaluate(async (expected) => {
    const arrived = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        if (
          document.querySelector(".page-range")?.textContent === expected &&
          document.querySelector(".search-run-btn")?.textContent === "Search"
        ) {
          observer.disconnect();
          resolve();
        }
      });
      observer.observe(document.getElementById("root")!, { childList: true, subtree: true, characterData: true });
    });
    const start = performance.now();
    document.querySelector<HTMLButtonElement>("button.page-next")!.click();
    await arrived;
    document.body.getBoundingClientRect();
    await new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return performance.now() - start;
  }, range);
}
