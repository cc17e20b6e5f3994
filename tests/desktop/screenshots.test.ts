// Screenshots of the real desktop window in its main states, kept as artefacts of the run
// (artifacts/ is not committed) for a person to look at. The window cannot be narrower than
// 960 px, so its narrow step is taken at 980 px; 700 px is covered in Chromium only.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFile } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { promisify } from "node:util";
import path from "node:path";
import { startWeaviateDouble, type WeaviateDouble } from "../weaviate-double/src/index";
import { VISUAL_SEED } from "../e2e/visual-seed";
import { startDesktop, type Desktop } from "./support/desktop";
import { repoRoot } from "./support/paths";

const execFileAsync = promisify(execFile);
const dir = path.join(repoRoot, "artifacts", "screenshots");

describe("the desktop window", () => {
  let desktop: Desktop;
  let double: WeaviateDouble;
  beforeAll(async () => {
    await mkdir(dir, { recursive: true });
    [double, desktop] = await Promise.all([startWeaviateDouble({ port: 0, seed: VISUAL_SEED, profile: "1.28" }), startDesktop()]);
  });
  afterAll(async () => {
    await Promise.allSettled([desktop?.close(), double?.close()]);
  });

  const click = async (css: string) => desktop.session.click(await desktop.session.find(css));
  const waitFor = (css: string, text = "") =>
    desktop.session.waitFor(
      `return [...document.querySelectorAll(${JSON.stringify(css)})]
         .some((element) => element.textContent.includes(${JSON.stringify(text)}))`,
    );

  // A tab's panel arrives with its code, loaded when the tab first opens: ready once `css` is drawn.
  async function openTab(id: string, css: string): Promise<void> {
    const tab = await desktop.session.execute<Record<string, string>>(
      "return [...document.querySelectorAll('.tabs button')].find((button) => button.textContent === arguments[0])",
      id,
    );
    await desktop.session.click(Object.values(tab)[0]);
    await waitFor(css);
  }

  // Taken from the X server (ImageMagick's import), as the window is shown: WebDriver's own
  // screenshot can wait for a frame that never comes once nothing on the page changes. Without a
  // window manager the window has no decorations, so its rectangle is the page.
  async function shoot(name: string): Promise<void> {
    const { x, y, width, height } = await desktop.session.windowRect();
    const file = path.join(dir, `desktop-${name}.png`);
    // Clicks scroll their target into view. The second animation frame after the scroll starts once
    // the first, which holds the last change, has been drawn.
    await desktop.session.evaluate(
      "window.scrollTo(0, 0); return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))",
    );
    await execFileAsync("import", ["-window", "root", "-crop", `${width}x${height}+${x}+${y}`, "+repage", file], {
      timeout: 20_000,
    });
    // The PNG header holds the image width at bytes 16 to 19.
    expect((await readFile(file)).readUInt32BE(16)).toBe(await desktop.session.execute<number>("return window.innerWidth"));
  }

  it("at 1280 × 800: idle, Overview, Objects, Insert and GraphQL", async () => {
    await shoot("1280-idle");

    // Typed the way the page hears typing: a value and an input event.
    await desktop.session.execute(
      `const input = document.getElementById("endpoint");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[0]);
       input.dispatchEvent(new Event("input", { bubbles: true }));`,
      double.url,
    );
    await click("form.connection-panel button[type=submit]");
    await waitFor(".class-tree button", "Article");
    await shoot("1280-overview");

    await openTab("objects", ".object-card");
    await shoot("1280-objects");

    await openTab("insert", ".insert-grid .panel-title button");
    await click(".insert-grid .panel-title button");
    await waitFor(".insert-result");
    await shoot("1280-insert");

    await openTab("graphql", ".query-grid .panel-title button");
    await click(".query-grid .panel-title button");
    await waitFor(".query-grid pre", '"data"');
    await shoot("1280-graphql");
  }, 120_000);

  it("at 980 px wide: one column, the rail above the workspace", async () => {
    await desktop.session.setWindowRect({ width: 980, height: 800 });
    await desktop.session.waitFor("return window.innerWidth === 980");
    await openTab("overview", ".overview-card");
    const columns = await desktop.session.execute<string>(
      `return getComputedStyle(document.querySelector(".compass-shell")).gridTemplateColumns`,
    );
    expect(columns.split(" ")).toHaveLength(1);
    await shoot("980-overview");
  });
});
