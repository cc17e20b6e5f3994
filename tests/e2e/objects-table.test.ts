// The Objects tab's table view in Chromium against the Weaviate double: the toggle, the columns and
// what their cells show, sideways scrolling in a narrow window, the header that stays on top, and a
// row's Edit and Delete reaching the double.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass } from "./support/workbench";
import { button, chooseMode, objectsSel as obj, openObjectsTab, settleAfter } from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.28" });

const table = {
  toggle: ".view-toggle",
  options: ".view-toggle button",
  scroll: ".objects-table-scroll",
  headers: ".objects-table thead th",
  rows: ".objects-table tbody tr.objects-table-row",
  editRow: ".objects-table tbody tr.objects-table-edit-row",
};

interface ListedObject {
  id: string;
  properties: Record<string, unknown>;
}

// The test's own look at the database; its requests are left out of what the page is said to send.
const PROBE = "x-objects-table-probe";

async function fromDouble(path: string): Promise<Response> {
  return fetch(rig.doubleUrl + path, { headers: { [PROBE]: "1" }, signal: AbortSignal.timeout(10_000) });
}

async function listFromDouble(className: string): Promise<ListedObject[]> {
  return ((await (await fromDouble(`/v1/objects?class=${className}&limit=100`)).json()) as { objects: ListedObject[] }).objects;
}

async function requestsTo(method: string, pathPrefix: string) {
  return (await rig.double.requests()).filter((r) => r.method === method && r.path.startsWith(pathPrefix) && r.headers[PROBE] === undefined);
}

function row(page: Page, index: number) {
  return page.locator(table.rows).nth(index);
}

async function showTable(page: Page): Promise<void> {
  await button(page.locator(table.toggle), "Table").click();
  await page.locator(table.rows).first().waitFor();
}

async function rowTexts(page: Page): Promise<string[][]> {
  return page.locator(table.rows).evaluateAll((rows) =>
    rows.map((r) => [...r.querySelectorAll("td:not(.objects-table-actions)")].map((cell) => cell.textContent ?? "")),
  );
}

// What a cell of the seed's values shows: text as it is, arrays as compact JSON, cut after 80 characters.
function cell(value: unknown): string {
  const text = value === undefined ? "" : typeof value === "string" ? value : JSON.stringify(value);
  return text.length > 80 ? text.slice(0, 80) + "…" : text;
}

async function openTable(className: string, viewport?: { width: number; height: number }): Promise<Page> {
  const page = await openObjectsTab(rig, className);
  if (viewport) await page.setViewportSize(viewport);
  await showTable(page);
  return page;
}

describe("the view toggle", () => {
  it("offers Cards and Table, Cards first and chosen; Table replaces the cards and Cards brings them back", async () => {
    const page = await openObjectsTab(rig, "Note");
    const options = () =>
      page.locator(table.options).evaluateAll((els) => els.map((el) => [el.textContent, el.getAttribute("aria-pressed"), el.className]));
    expect(await options()).toStrictEqual([
      ["Cards", "true", "view-toggle-option active"],
      ["Table", "false", "view-toggle-option"],
    ]);
    expect(await page.locator(".objects-table").count()).toBe(0);
    expect(await page.locator(obj.cards).count()).toBe(5);

    await showTable(page);
    expect((await options()).map(([, pressed]) => pressed)).toStrictEqual(["false", "true"]);
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.locator(table.rows).count()).toBe(5);

    // The choice holds for the next listing, and an empty list shows the usual note.
    await chooseClass(page, "Draft");
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    expect(await page.locator(".objects-table").count()).toBe(0);
    expect(await page.textContent(obj.note)).toBe("Click Search to browse objects.");
    await chooseClass(page, "Note");
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    expect(await page.locator(table.rows).count()).toBe(5);

    await button(page.locator(table.toggle), "Cards").click();
    expect(await page.locator(obj.cards).count()).toBe(5);
    expect(await page.locator(".objects-table").count()).toBe(0);
  });
});

describe("columns and cells", () => {
  it.each([
    // Article's reference (author) has no column.
    ["Article", ["title", "body", "wordCount", "published", "createdAt", "tags"]],
    // The first eight of thirteen.
    ["Product", ["name", "description", "brand", "category", "color", "material", "size", "sku"]],
    // Author's nested objects (address, socials) and reference have none.
    ["Author", ["name", "bio"]],
  ])("%s: the shortened id, then its selectable properties, values on one line", async (className, columns) => {
    const page = await openTable(className);
    expect(await page.locator(table.headers).allTextContents()).toStrictEqual(["id", ...columns, ""]);
    const listed = (await listFromDouble(className)).slice(0, 10);
    expect(await rowTexts(page)).toStrictEqual(listed.map((o) => [o.id.slice(0, 8) + "…", ...columns.map((name) => cell(o.properties[name]))]));
    expect(await page.locator(`${table.rows} td.object-id`).evaluateAll((els) => els.map((el) => el.getAttribute("title")))).toStrictEqual(
      listed.map((o) => o.id),
    );
    // Every value keeps to one line: its text makes one line box.
    const lines = await page.locator(`${table.rows} td:not(.objects-table-actions)`).evaluateAll((cells) =>
      cells.map((td) => {
        const range = document.createRange();
        range.selectNodeContents(td);
        return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
      }),
    );
    expect(lines.every((count) => count <= 1)).toBe(true);
  });

  it("cuts a long value at 80 characters with …, shows a line break on the line, and a missing value as an empty cell", async () => {
    const page = await openObjectsTab(rig, "Note");
    const [first] = await listFromDouble("Note");
    const text = "first line\nsecond line " + "x".repeat(100);
    const patched = await fetch(`${rig.doubleUrl}/v1/objects/Note/${first.id}`, {
      method: "PATCH",
      headers: { "content-type": "application/json", [PROBE]: "1" },
      body: JSON.stringify({ properties: { text, priority: null } }),
      signal: AbortSignal.timeout(10_000),
    });
    expect(patched.status).toBe(204);
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    await showTable(page);
    const [cells] = await rowTexts(page);
    expect(cells[1]).toBe(("first line↵second line " + "x".repeat(100)).slice(0, 80) + "…");
    // The removed priority is an empty cell.
    expect(cells.slice(2)).toStrictEqual([String(first.properties.pinned), ""]);
  });

  it("shows search results by their _additional id, with the searched properties", async () => {
    const page = await openObjectsTab(rig, "Article");
    await showTable(page);
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "robot");
    await settleAfter(page, "POST", "/v1/graphql", () => page.click(obj.search));
    const shown = await rowTexts(page);
    expect(shown.length).toBeGreaterThan(0);
    for (const [label, title] of shown) {
      const id = (await page.locator(`${table.rows} td.object-id`, { hasText: label }).getAttribute("title"))!;
      const stored = (await (await fromDouble(`/v1/objects/Article/${id}`)).json()) as ListedObject;
      expect([label, title]).toStrictEqual([id.slice(0, 8) + "…", cell(stored.properties.title)]);
    }
    expect(await button(row(page, 0), "Edit").isEnabled()).toBe(true);
  });
});

describe("scrolling", () => {
  it("scrolls a wide table sideways inside the panel in a narrow window, the id and the actions staying in view", async () => {
    const page = await openTable("Product", { width: 700, height: 800 });
    const geometry = () =>
      page.evaluate((selectors) => {
        const scroll = document.querySelector<HTMLElement>(selectors.scroll)!;
        const box = scroll.getBoundingClientRect();
        const actions = document.querySelector(`${selectors.rows} td.objects-table-actions`)!.getBoundingClientRect();
        const id = document.querySelector(`${selectors.rows} td.object-id`)!.getBoundingClientRect();
        const firstHeader = document.querySelector(selectors.headers + ":nth-child(2)")!.getBoundingClientRect();
        return {
          scrollWidth: scroll.scrollWidth,
          clientWidth: scroll.clientWidth,
          scrollLeft: scroll.scrollLeft,
          pageWidth: document.documentElement.scrollWidth,
          viewport: window.innerWidth,
          panelRight: document.querySelector(".content-panel")!.getBoundingClientRect().right,
          boxRight: box.right,
          actionsRight: actions.right,
          idLeft: id.left,
          headerLeft: firstHeader.left,
        };
      }, table);
    const before = await geometry();
    expect(before.scrollWidth).toBeGreaterThan(before.clientWidth + 200);
    // The page itself does not widen; the table stays inside the panel.
    expect(before.pageWidth).toBeLessThanOrEqual(before.viewport);
    expect(before.boxRight).toBeLessThanOrEqual(before.panelRight);
    expect(before.actionsRight).toBeLessThanOrEqual(before.boxRight);

    await page.locator(table.scroll).evaluate((el) => (el.scrollLeft = 300));
    const after = await geometry();
    expect(after.scrollLeft).toBe(300);
    expect(after.headerLeft).toBeCloseTo(before.headerLeft - 300, 0);
    // The id and Edit and Delete never scroll out of reach.
    expect(after.actionsRight).toBeCloseTo(before.actionsRight, 0);
    expect(after.idLeft).toBeCloseTo(before.idLeft, 0);
    expect(await button(row(page, 0), "Edit").isVisible()).toBe(true);
  });

  it("keeps the header row on top while the rows scroll under it", async () => {
    const page = await openTable("Article", { width: 1400, height: 420 });
    const tops = () =>
      page.evaluate((selectors) => {
        const scroll = document.querySelector<HTMLElement>(selectors.scroll)!;
        return {
          overflow: scroll.scrollHeight - scroll.clientHeight,
          scrollTop: scroll.scrollTop,
          box: scroll.getBoundingClientRect().top + scroll.clientTop,
          headers: [...document.querySelectorAll(selectors.headers)].map((th) => th.getBoundingClientRect().top),
          firstRow: document.querySelector(selectors.rows)!.getBoundingClientRect().top,
        };
      }, table);
    await page.locator(table.scroll).scrollIntoViewIfNeeded();
    const before = await tops();
    expect(before.overflow).toBeGreaterThan(100);
    await page.locator(table.scroll).evaluate((el) => (el.scrollTop = 100));
    const after = await tops();
    expect(after.scrollTop).toBe(100);
    expect(after.firstRow).toBeCloseTo(before.firstRow - 100, 0);
    for (const top of after.headers) expect(top).toBeCloseTo(after.box, 0);
    // The header covers what scrolled under it.
    const onTop = await page.evaluate(({ headers }) => {
      const th = document.querySelector(headers)!;
      const box = th.getBoundingClientRect();
      return document.elementFromPoint(box.left + 4, box.top + box.height / 2) === th;
    }, table);
    expect(onTop).toBe(true);
  });
});

describe("a row's Edit and Delete", () => {
  it("edits in a row under it with the card's buttons, patches the double and shows the merge", async () => {
    const page = await openTable("Note", { width: 700, height: 800 });
    const [first, second] = await listFromDouble("Note");
    const classesOf = (index: number) =>
      row(page, index).locator(".object-actions button").evaluateAll((els) => els.map((el) => [el.textContent, el.className]));
    expect(await classesOf(0)).toStrictEqual([
      ["Find similar", "obj-btn secondary find-similar"],
      ["Edit", "obj-btn obj-btn-edit"],
      ["Delete", "obj-btn obj-btn-danger-outline"],
    ]);
    await button(row(page, 0), "Edit").click();
    expect(await classesOf(0)).toStrictEqual([
      ["Save", "obj-btn obj-btn-save"],
      ["Cancel", "obj-btn secondary"],
    ]);
    const editor = page.locator(`${table.editRow} textarea.object-edit-textarea`);
    expect(await editor.inputValue()).toBe(JSON.stringify(first.properties, null, 2));
    // The editor row sits right under its row and fits the visible part of the table, also after a
    // sideways scroll.
    await page.locator(table.scroll).evaluate((el) => (el.scrollLeft = el.scrollWidth));
    const fit = await page.evaluate((selectors) => {
      const scroll = document.querySelector<HTMLElement>(selectors.scroll)!.getBoundingClientRect();
      const area = document.querySelector(`${selectors.editRow} textarea`)!.getBoundingClientRect();
      const previous = document.querySelector(selectors.editRow)!.previousElementSibling;
      return { left: area.left - scroll.left, right: scroll.right - area.right, under: previous === document.querySelector(selectors.rows) };
    }, table);
    expect(fit.under).toBe(true);
    expect(fit.left).toBeGreaterThanOrEqual(0);
    expect(fit.right).toBeGreaterThanOrEqual(0);

    await editor.fill('{ "text": "Changed in the table" }');
    await button(row(page, 0), "Save").click();
    await page.locator(table.editRow).waitFor({ state: "detached" });
    const [patch] = await requestsTo("PATCH", "/v1/objects");
    expect([patch.path, patch.body]).toStrictEqual([`/v1/objects/Note/${first.id}`, '{"properties":{"text":"Changed in the table"}}']);
    expect((await rowTexts(page))[0]).toStrictEqual([
      first.id.slice(0, 8) + "…",
      "Changed in the table",
      ...["pinned", "priority"].map((name) => cell(first.properties[name])),
    ]);
    const stored = (await listFromDouble("Note")).find((o) => o.id === first.id)!;
    expect(stored.properties).toStrictEqual({ ...first.properties, text: "Changed in the table" });

    // Delete asks first, with the card's buttons, then removes the row and the object.
    await button(row(page, 1), "Delete").click();
    expect(await classesOf(1)).toStrictEqual([
      ["Confirm delete", "obj-btn obj-btn-danger"],
      ["Cancel", "obj-btn secondary"],
    ]);
    expect(await requestsTo("DELETE", "/v1/objects")).toStrictEqual([]);
    await button(row(page, 1), "Confirm delete").click();
    await page.locator(table.rows).nth(4).waitFor({ state: "detached" });
    const [removal] = await requestsTo("DELETE", "/v1/objects");
    expect(removal.path).toBe(`/v1/objects/Note/${second.id}`);
    expect(await page.locator(`${table.rows} td.object-id`).evaluateAll((els) => els.map((el) => el.getAttribute("title")))).not.toContain(
      second.id,
    );
    expect((await fromDouble(`/v1/objects/Note/${second.id}`)).status).toBe(404);
  });

  it("keeps a failed save in the row's editor with its message, and Cancel closes it", async () => {
    const page = await openTable("Note");
    await rig.double.fault({ method: "PATCH", path: "/v1/objects", status: 422, reason: "Unprocessable Entity" });
    await button(row(page, 2), "Edit").click();
    const editor = page.locator(`${table.editRow} textarea`);
    await editor.fill('{"priority": 9}');
    await button(row(page, 2), "Save").click();
    await page.locator(`${table.editRow} .error-message`).waitFor();
    expect(await page.textContent(`${table.editRow} .error-message`)).toBe("Weaviate returned 422 Unprocessable Entity");
    expect(await editor.inputValue()).toBe('{"priority": 9}');
    await button(row(page, 2), "Cancel").click();
    expect(await page.locator(table.editRow).count()).toBe(0);
  });
});
