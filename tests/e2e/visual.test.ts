// The look of the workbench in Chromium: computed styles of the places where a broken rule goes
// unnoticed until a user meets it (layout steps, selected and disabled looks, colours that carry
// meaning). Each scenario is a table of (selector, property, expected) rows; every mismatch of a
// table is reported at once.
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { REPO_ROOT } from "./support/paths";
import { connect, sel, tab } from "./support/workbench";
import { VISUAL_SEED } from "./visual-seed";

const rig = useWorkbenchRig({ seed: VISUAL_SEED, profile: "1.28" });

// A row names one element (the first match; "::before" picks the pseudo-element) and one computed
// property. Colours are compared in the hex form the style sheet is written in. The pseudo-property
// "columns" reads grid-template-columns as "1" for one track, "N equal" for N tracks of one width
// (to a tenth of a pixel), or else the raw track list; "column-ratio" gives the first track's width
// over the second's, to two decimals.
type Row = [selector: string, property: string, expected: string];

function hexColors(value: string): string {
  return value.replace(/rgba?\(([^)]*)\)/g, (_all, inner: string) => {
    const [r, g, b, a = "1"] = inner.split(",").map((part) => part.trim());
    const hex = (n: number) => n.toString(16).padStart(2, "0");
    const rgb = "#" + [r, g, b].map((part) => hex(Number(part))).join("");
    return Number(a) === 1 ? rgb : rgb + hex(Math.round(Number(a) * 255));
  });
}

async function readStyles(page: Page, rows: readonly Row[]): Promise<(string | null)[]> {
  return page.evaluate((list) => {
    // Read end states, not a colour halfway through a transition.
    for (const animation of document.getAnimations()) animation.finish();
    return list.map(([selector, property]) => {
      const [base, pseudo] = selector.split("::");
      const element = document.querySelector(base);
      if (!element) return null;
      const style = getComputedStyle(element, pseudo ? "::" + pseudo : null);
      if (property !== "columns" && property !== "column-ratio") return style.getPropertyValue(property).trim();
      const tracks = style.gridTemplateColumns.split(" ");
      if (property === "column-ratio") return (parseFloat(tracks[0]) / parseFloat(tracks[1])).toFixed(2);
      if (tracks.length === 1) return "1";
      const widths = tracks.map((track) => parseFloat(track));
      const equal = widths.every((width) => Math.abs(width - widths[0]) < 0.1);
      return equal ? `${tracks.length} equal` : tracks.join(" ");
    });
  }, rows as Row[]);
}

async function expectStyles(page: Page, rows: readonly Row[]): Promise<void> {
  const actual = await readStyles(page, rows);
  const mismatches = rows.flatMap(([selector, property, expected], index) => {
    const value = actual[index];
    if (value === null) return [`${selector}: no such element`];
    return hexColors(value) === expected ? [] : [`${selector} ${property}: ${hexColors(value)} (expected ${expected})`];
  });
  expect(mismatches).toStrictEqual([]);
}

async function openAt(width: number, height = 800): Promise<Page> {
  const page = await rig.openWorkbench();
  await page.setViewportSize({ width, height });
  return page;
}

async function connectToDouble(page: Page): Promise<void> {
  await connect(page, { endpoint: rig.doubleUrl });
  await page.locator(".class-tree button").first().waitFor();
}

const MONO = 'SFMono-Regular, Consolas, "Liberation Mono", monospace';

const PRIMARY: Row[] = [
  [sel.connectButton, "background-image", "linear-gradient(120deg, #4ade80, #65d26f)"],
  [sel.connectButton, "box-shadow", "#22c55e47 0px 10px 28px 0px"],
  [sel.connectButton, "border-top-style", "none"],
  [sel.connectButton, "border-top-left-radius", "14px"],
  [sel.connectButton, "color", "#052e16"],
  [sel.connectButton, "font-weight", "800"],
];

describe("the wide window (1280 × 800)", () => {
  it("idle: tokens, typography, shell, rail, top bar and the primary button", async () => {
    const page = await openAt(1280);
    await expectStyles(page, [
      [":root", "--accent", "#16a34a"],
      [":root", "--border", "#94a3b852"],
      [":root", "font-size", "16px"],
      [":root", "line-height", "24px"],
      [":root", "color", "#475569"],
      [":root", "font-family", 'Inter, ui-sans-serif, system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif'],
      ["body", "margin-top", "0px"],
      ["main", "box-sizing", "border-box"],
      [".compass-shell", "columns", "360px 920px"],
      [".left-rail", "width", "360px"],
      [".left-rail", "background-color", "#0d1328"],
      [".connection-type-option span", "color", "#dbe4f2"],
      [".connection-type-option input", "accent-color", "#4ade80"],
      [".workspace", "background-color", "#f8fafc"],
      [".top-bar::before", "background-color", "#4f46e5"],
      [".top-bar::before", "width", "6px"],
      [".header-title", "font-family", '"Permanent Marker", cursive'],
      [".header-title", "font-size", "44.8px"],
      [".header-class-icon svg g", "stroke", "#4338ca"],
      [".tabs button.active", "border-bottom-color", "#22c55e"],
      [".tabs button.active", "border-bottom-width", "3px"],
      [".tabs button.active", "color", "#0f172a"],
      [".tabs button.active", "text-transform", "capitalize"],
      [".refresh-chip", "opacity", "0.55"],
      ...PRIMARY,
    ]);
  });

  it("the API key's Show button carries the green glow of the panel's buttons", async () => {
    const page = await openAt(1280);
    await page.locator(".connection-type-option", { hasText: "Cluster" }).click();
    await expectStyles(page, [
      [".connection-panel .icon-btn", "box-shadow", "#22c55e47 0px 10px 28px 0px"],
      [".connection-panel .icon-btn", "background-color", "#0d172deb"],
      [".connection-panel .icon-btn", "font-size", "12px"],
      [sel.apiKey, "background-color", "#0d172deb"],
      [sel.apiKey, "color", "#e2e8f0"],
    ]);
  });

  it("connected Overview: summary grid, selected class and tab, online pill, icon colours", async () => {
    const page = await openAt(1280);
    await connectToDouble(page);
    await expectStyles(page, [
      [".summary-grid", "columns", "3 equal"],
      [".summary-grid article > span", "font-size", "13px"],
      [".summary-grid article > strong", "color", "#0f172a"],
      [".status-pills .online", "color", "#166534"],
      [".status-pills .online", "background-color", "#dcfce7"],
      [".class-tree button.active", "border-top-color", "#4ade80b8"],
      [".class-tree button.active", "background-image", "linear-gradient(145deg, #20314acc, #243e44b3)"],
      [".class-tree .collection-icon svg g", "stroke", "#cfe2ff"],
      [".class-tree .collection-icon svg", "width", "24px"],
      [".header-class-icon svg g", "stroke", "#4338ca"],
      [".overview-card > header button", "background-color", "#22c55e"],
      [".data-table", "border-top-left-radius", "14px"],
      [".table-header", "text-transform", "uppercase"],
      [".table-row code", "font-family", MONO],
      [".table-row code", "background-color", "#eff6ff"],
    ]);

    // The pointer over another class gives it the look of the selected one, and nothing else.
    const other = page.locator(".class-tree button:not(.active)").first();
    await other.hover();
    const [hovered, active] = await Promise.all(
      [other, page.locator(".class-tree button.active")].map((button) =>
        button.evaluate((element) => {
          const style = getComputedStyle(element);
          return [style.backgroundImage, style.borderColor, style.boxShadow];
        }),
      ),
    );
    expect(hovered).toStrictEqual(active);
  });

  it("a disabled tab looks exactly like an inactive enabled one", async () => {
    const page = await openAt(1280);
    await rig.double.answerJson("/v1/schema", { classes: [] });
    await connect(page, { endpoint: rig.doubleUrl });
    const look = (id: string) =>
      tab(page, id).evaluate((element) => {
        const style = getComputedStyle(element);
        return [
          (element as HTMLButtonElement).disabled,
          style.color,
          style.backgroundColor,
          style.borderBottom,
          style.opacity,
          style.cursor,
          style.fontWeight,
          style.padding,
        ];
      });
    const [disabled, enabled] = [await look("schema"), await look("insert")];
    expect([disabled[0], enabled[0]]).toStrictEqual([true, false]);
    expect(disabled.slice(1)).toStrictEqual(enabled.slice(1));
  });

  it("a failed connect: red error text, offline pill, and the connect prompt's solid panel", async () => {
    const page = await openAt(1280);
    await connectToDouble(page);
    await tab(page, "schema").click();
    await rig.double.fault({ path: "/v1/schema", status: 500, reason: "Internal Server Error" });
    await connect(page);
    const prompt = ".workspace > .content-panel.empty-state.large";
    const rows: Row[] = [
      [sel.connectionError, "color", "#dc2626"],
      [sel.connectionError, "font-size", "14px"],
      [".status-pills .offline", "color", "#991b1b"],
      [".status-pills .offline", "background-color", "#fee2e2"],
      [prompt, "border-top-style", "solid"],
      [prompt, "padding-top", "48px"],
      [prompt, "text-align", "center"],
      [prompt, "color", "#64748b"],
      [prompt, "background-color", "#ffffff"],
    ];
    await expectStyles(page, rows);
    // On a narrow window the other panels lose padding; the prompt keeps its 48 px.
    await page.setViewportSize({ width: 700, height: 800 });
    await expectStyles(page, rows);
  });
});

describe("the Objects tab", () => {
  const objects = {
    run: ".search-run-btn",
    query: ".search-text-input",
    chip: (text: string) => `.search-mode-chip:has(input[value=${text}])`,
  };

  it("listed objects, the enabled Search button, the focused query field", async () => {
    const page = await openAt(1280);
    await connectToDouble(page);
    await tab(page, "objects").click();
    await page.locator(".object-card").first().waitFor();
    await expectStyles(page, [
      [objects.run, "background-image", "linear-gradient(120deg, #4ade80, #22c55e)"],
      [objects.run, "box-shadow", "#22c55e4d 0px 4px 14px 0px"],
      [objects.run, "opacity", "1"],
      [objects.chip("browse"), "border-top-color", "#16a34a"],
      [objects.chip("browse"), "background-color", "#16a34a1a"],
      [`${objects.chip("browse")} input`, "display", "none"],
      [".object-pre", "max-height", "320px"],
      [".object-pre", "border-top-style", "none"],
      [".object-pre", "background-color", "#0f172a"],
      [".obj-btn-edit", "opacity", "1"],
      [".obj-btn-edit", "color", "#4338ca"],
      [".obj-btn-danger-outline", "color", "#dc2626"],
      [".search-clear-btn", "background-color", "#ffffff"],
      [".search-clear-btn", "border-top-left-radius", "8px"],
    ]);
    await page.click(objects.chip("keyword"));
    await page.focus(objects.query);
    await expectStyles(page, [
      [objects.query, "border-top-color", "#16a34a"],
      [objects.query, "box-shadow", "#16a34a1a 0px 0px 0px 3px"],
      [objects.query, "outline-style", "none"],
    ]);
  });

  it("disabled looks: Search without a query, Edit and Delete of a result without an id, vector chips without a vectorizer", async () => {
    const page = await openAt(1280);
    await connectToDouble(page);
    await tab(page, "objects").click();
    await page.click(objects.chip("keyword"));
    expect(await page.isDisabled(objects.run)).toBe(true);
    await expectStyles(page, [
      [objects.run, "opacity", "0.5"],
      [objects.run, "cursor", "not-allowed"],
      [objects.run, "box-shadow", "none"],
    ]);
    // A result that names no id has nothing to edit or delete. Scripted once the listing's count is in.
    await page.locator(".object-count").waitFor();
    await rig.double.answerJson("/v1/graphql", { data: { Get: { Article: [{ title: "Robots" }] } } }, { method: "POST" });
    await page.fill(objects.query, "robots");
    await page.press(objects.query, "Enter");
    await page.locator(".object-card").first().waitFor();
    expect(await page.isDisabled(".obj-btn-edit")).toBe(true);
    await expectStyles(page, [
      [".obj-btn-edit", "opacity", "0.38"],
      [".obj-btn-edit", "cursor", "not-allowed"],
      [".obj-btn-danger-outline", "opacity", "0.38"],
      [".obj-btn-danger-outline", "cursor", "not-allowed"],
    ]);

    await page.locator(".class-tree button", { hasText: "Author" }).click();
    await expectStyles(page, [
      [objects.chip("semantic"), "opacity", "0.38"],
      [objects.chip("semantic"), "pointer-events", "none"],
      [objects.chip("semantic"), "cursor", "not-allowed"],
      [objects.chip("browse"), "opacity", "1"],
    ]);
  });
});

describe("narrow windows", () => {
  it("one column from 980 px down, the rail beside the workspace at 981 px", async () => {
    const page = await openAt(981);
    await connectToDouble(page);
    await expectStyles(page, [
      [".compass-shell", "columns", "360px 621px"],
      [".summary-grid", "columns", "3 equal"],
      [".top-bar", "flex-direction", "row"],
    ]);
    await page.setViewportSize({ width: 980, height: 800 });
    await expectStyles(page, [
      [".compass-shell", "columns", "1"],
      [".summary-grid", "columns", "1"],
      [".schema-row", "columns", "1"],
      [".top-bar", "flex-direction", "column"],
      [".top-bar", "align-items", "flex-start"],
      [".status-pills", "justify-content", "flex-start"],
      [".workspace", "padding-left", "26px"],
    ]);
    await page.setViewportSize({ width: 700, height: 800 });
    await expectStyles(page, [
      [".compass-shell", "columns", "1"],
      [".summary-grid", "columns", "2 equal"],
      [".workspace", "padding-left", "12px"],
      [".left-rail", "row-gap", "14px"],
      [".brand-mark-large", "width", "48px"],
      [".top-bar", "border-top-left-radius", "14px"],
      [".header-title", "font-size", "25.6px"],
      [".tabs button", "font-size", "12px"],
      [".tabs button", "padding-left", "10px"],
      [".workspace > .content-panel", "padding-top", "12px"],
    ]);
  });

  it("the Insert workspace: editor and result at 1.2 to 0.8, one column and stretched toolbar from 980 px", async () => {
    const page = await openAt(1280);
    await connectToDouble(page);
    await tab(page, "insert").click();
    // The tab's code loads when the tab first opens.
    await page.locator(".insert-grid").waitFor();
    const reset = ".insert-toolbar button.secondary";
    const mode = ".insert-toolbar .mode-group select";
    await expectStyles(page, [
      [".insert-grid", "column-ratio", "1.50"],
      [".insert-grid .panel-title button", "background-image", "linear-gradient(120deg, #4ade80, #65d26f)"],
      [reset, "background-color", "#ffffff"],
      [reset, "color", "#0f172a"],
      [reset, "box-shadow", "#22c55e47 0px 10px 28px 0px"],
      [reset, "min-height", "42px"],
      [mode, "min-height", "42px"],
      [mode, "border-top-left-radius", "10px"],
      // The Batch size select looks as the Mode select does.
      [".insert-toolbar .batch-size", "min-height", "42px"],
      [".insert-toolbar .batch-size", "border-top-left-radius", "10px"],
      [".insert-toolbar .batch-size", "background-color", "#ffffff"],
      [".file-input", "border-top-style", "dashed"],
      [".file-input", "cursor", "pointer"],
      [".file-input input", "display", "none"],
      [".insert-grid textarea", "min-height", "460px"],
    ]);
    await page.setViewportSize({ width: 980, height: 800 });
    await expectStyles(page, [
      [".insert-grid", "columns", "1"],
      [".insert-toolbar", "align-items", "stretch"],
    ]);
    // Every field group of the toolbar (the mode, and the batch size in batch mode) takes its whole width.
    const toolbar = await page.locator(".insert-toolbar").evaluate((element) => element.getBoundingClientRect().width);
    const groups = await page
      .locator(".insert-toolbar .field-group")
      .evaluateAll((elements) => elements.map((element) => element.getBoundingClientRect().width));
    expect(groups.length).toBeGreaterThan(0);
    expect(groups).toStrictEqual(groups.map(() => toolbar));
    await page.setViewportSize({ width: 700, height: 800 });
    await expectStyles(page, [[".insert-grid", "columns", "1"]]);
  });

  it("the GraphQL console: two equal columns wide, one column at 980 and at 700 px", async () => {
    const page = await openAt(1280);
    await connectToDouble(page);
    await tab(page, "graphql").click();
    await page.locator(".query-grid").waitFor();
    const title = ".query-grid .panel-title button";
    await expectStyles(page, [
      [".query-grid", "columns", "2 equal"],
      [title, "background-image", "linear-gradient(120deg, #4ade80, #65d26f)"],
      [".query-grid textarea", "font-family", MONO],
      [".query-grid textarea", "resize", "vertical"],
      [".query-grid pre", "overflow-x", "auto"],
    ]);
    for (const width of [980, 700]) {
      await page.setViewportSize({ width, height: 800 });
      await expectStyles(page, [[".query-grid", "columns", "1"]]);
    }
  });
});

// Screenshots of the main states, kept as artefacts of the run (artifacts/ is not committed) for a
// person to look at. Each state is reached the way a user reaches it before it is taken.
describe("screenshots", () => {
  const dir = join(REPO_ROOT, "artifacts", "screenshots");

  async function shoot(page: Page, name: string, fullPage = false): Promise<void> {
    await page.evaluate(() => {
      for (const animation of document.getAnimations()) animation.finish();
      window.scrollTo(0, 0); // clicks scroll their target into view
    });
    const path = join(dir, `chromium-${name}.png`);
    await page.screenshot({ path, fullPage });
    const { width } = page.viewportSize()!;
    // The PNG header holds the image width at bytes 16 to 19.
    expect((await readFile(path)).readUInt32BE(16)).toBe(width);
  }

  it("the wide window: idle, Overview, Objects, Insert and GraphQL", async () => {
    await mkdir(dir, { recursive: true });
    const page = await openAt(1280);
    await shoot(page, "1280-idle");
    await connectToDouble(page);
    await shoot(page, "1280-overview");

    await tab(page, "objects").click();
    await page.locator(".object-card").first().waitFor();
    await shoot(page, "1280-objects");

    await tab(page, "insert").click();
    await page.locator(".insert-grid .panel-title button").click();
    await page.locator(".insert-result").waitFor();
    await shoot(page, "1280-insert");

    await tab(page, "graphql").click();
    await page.locator(".query-grid .panel-title button").click();
    await page.locator(".query-grid pre", { hasText: '"data"' }).waitFor();
    await shoot(page, "1280-graphql");
  });

  it("the narrow windows: idle and Overview at 980 and 700 px", async () => {
    await mkdir(dir, { recursive: true });
    const page = await openAt(980);
    for (const width of [980, 700]) {
      await page.setViewportSize({ width, height: 800 });
      await shoot(page, `${width}-idle`, true);
    }
    await connectToDouble(page);
    for (const width of [980, 700]) {
      await page.setViewportSize({ width, height: 800 });
      await shoot(page, `${width}-overview`, true);
    }
  });
});
