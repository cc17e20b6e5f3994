// The main window of the real program: title, size, and the page rendered from the embedded files.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktop, type Desktop } from "./support/desktop";

describe("the main window", () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
  });

  it("is titled Korvane DB and opens with an inner size of 1280 x 800", async () => {
    expect(await desktop.session.title()).toBe("Korvane DB");
    const inner = await desktop.session.execute<[number, number]>(
      "return [window.innerWidth, window.innerHeight]",
    );
    expect(inner).toEqual([1280, 800]);
    const rect = await desktop.session.windowRect();
    expect([rect.width, rect.height]).toEqual([1280, 800]);
  });

  it("shows the page skeleton from the host's own origin, with the view rendered into #root", async () => {
    expect(await desktop.session.url()).toBe("korvane://localhost/index.html");
    const page = await desktop.session.execute<{
      lang: string;
      scripts: string[];
      icon: string | null;
      rootChildren: number;
    }>(`return {
      lang: document.documentElement.lang,
      scripts: [...document.scripts].map((s) => s.src),
      icon: document.querySelector('link[rel="icon"]')?.href ?? null,
      rootChildren: document.getElementById('root').childElementCount,
    }`);
    expect(page.lang).toBe("en");
    expect(page.scripts).toHaveLength(1);
    expect(page.scripts[0]).toMatch(/^korvane:\/\/localhost\/korvane-ui\/assets\/index-[A-Za-z0-9_-]{8}\.js$/);
    expect(page.icon).toBe("korvane://localhost/korvane-ui/favicon.svg");
    expect(page.rootChildren).toBeGreaterThan(0);
    // The view's script was loaded, and the host's script interface module was not (first use only).
    const loaded = await desktop.session.execute<string[]>(
      "return performance.getEntriesByType('resource').map((e) => e.name)",
    );
    expect(loaded.some((name) => /\/assets\/core-[A-Za-z0-9_-]{8}\.js$/.test(name))).toBe(false);
  });

  it("draws the page: a screenshot is a 1280 x 800 PNG of more than a blank area", async () => {
    const png = await desktop.session.screenshot();
    expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([1280, 800]);
    expect(png.length).toBeGreaterThan(5_000);
  });

  it("can be made larger but not smaller than 960 x 600", async () => {
    const larger = await desktop.session.setWindowRect({ width: 1400, height: 900 });
    expect([larger.width, larger.height]).toEqual([1400, 900]);
    const smaller = await desktop.session.setWindowRect({ width: 500, height: 300 });
    expect(smaller.width).toBeGreaterThanOrEqual(960);
    expect(smaller.height).toBeGreaterThanOrEqual(600);
    await desktop.session.setWindowRect({ width: 1280, height: 800 });
  });
});
