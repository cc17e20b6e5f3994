// The Insert editor with a text of very many lines (a large CSV import) in Chromium against the Weaviate
// double: the text area holds only the lines near the view, yet scrolling, typing anywhere, select all,
// cut and paste and Ctrl+Home / Ctrl+End act on the whole text, and a submission sends all of it.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { insertSel as ins } from "./support/insertTab";
import { connect, tab } from "./support/workbench";

const SEED = {
  classes: [{ class: "Row", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }] }],
  objects: [],
};

const rig = useWorkbenchRig({ seed: SEED, profile: "1.28" });

// Each row is four lines in the editor: "  {", its title, its n, "  }". Row r's n stands on line 4r - 1.
const ROWS = 3000;
const LINES = 2 + 4 * ROWS;
const CSV = "title,n\n" + Array.from({ length: ROWS }, (_, index) => `row ${index + 1},${index + 1}`).join("\n") + "\n";
const nLine = (row: number) => 4 * row - 1;

interface SentRow {
  title: string;
  n: number;
}

async function importRows(): Promise<Page> {
  const page = await rig.openWorkbench();
  page.setDefaultTimeout(30_000);
  await connect(page, { endpoint: rig.doubleUrl });
  await tab(page, "insert").click();
  await page.setInputFiles(ins.file, { name: "rows.csv", mimeType: "text/csv", buffer: Buffer.from(CSV) });
  await page.locator(ins.frame).waitFor();
  return page;
}

// Submits and returns the objects sent (in chunks of the batch size, in order), or undefined when nothing was sent.
async function submitBatch(page: Page): Promise<SentRow[] | undefined> {
  await rig.double.clearRequests();
  await page.click(ins.submit);
  await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Insert$/ }).waitFor();
  const sent = (await rig.double.requests()).filter((request) => request.method === "POST" && request.path === "/v1/batch/objects");
  if (sent.length === 0) return undefined;
  return sent.flatMap((request) => (JSON.parse(request.body!) as { objects: { properties: SentRow }[] }).objects.map((object) => object.properties));
}

function expectedRows(): SentRow[] {
  return Array.from({ length: ROWS }, (_, index) => ({ title: `row ${index + 1}`, n: index + 1 }));
}

// The frame as the page draws it now. In a frame that is not scaled down the text area stands at its
// first line's place, which tells which line of the whole text it starts with.
interface FrameView {
  lineHeight: number;
  firstLine: number;
  caretInWindow: number;
  areaTop: number;
  frameTop: number;
  frameLeft: number;
  viewHeight: number;
}

async function frameView(page: Page): Promise<FrameView> {
  return page.evaluate(
    ([selector, lines]) => {
      const frame = document.querySelector(selector) as HTMLElement;
      const area = frame.querySelector("textarea")!;
      const lineHeight = ((frame.firstElementChild as HTMLElement).offsetHeight - 22) / lines;
      const frameBox = frame.getBoundingClientRect();
      return {
        lineHeight,
        firstLine: Math.round((area.offsetTop - 11) / lineHeight),
        caretInWindow: area.value.slice(0, area.selectionEnd).split("\n").length - 1,
        areaTop: area.getBoundingClientRect().top,
        frameTop: frameBox.top,
        frameLeft: frameBox.left,
        viewHeight: frame.clientHeight,
      };
    },
    [ins.frame, LINES] as const,
  );
}

// Where line `line` of the whole text is drawn, in page coordinates, and whether the frame shows it.
function place(view: FrameView, line: number): { x: number; y: number; shown: boolean } {
  const y = view.areaTop + (line - view.firstLine + 0.5) * view.lineHeight;
  return { x: view.frameLeft + 60, y, shown: y > view.frameTop && y < view.frameTop + view.viewHeight };
}

const linePosition = async (page: Page, line: number) => place(await frameView(page), line);

// The caret's line in the whole text, whether the frame shows it, and how many lines a page moves.
async function caretLine(page: Page): Promise<{ index: number; shown: boolean; pageLines: number }> {
  const view = await frameView(page);
  const index = view.firstLine + view.caretInWindow;
  return { index, shown: place(view, index).shown, pageLines: Math.floor((view.viewHeight - 22) / view.lineHeight) - 1 };
}

async function scrollFrameTo(page: Page, fraction: number): Promise<void> {
  await page.evaluate(
    ([selector, part]) => {
      const frame = document.querySelector(selector) as HTMLElement;
      frame.scrollTop = (frame.scrollHeight - frame.clientHeight) * part;
    },
    [ins.frame, fraction] as const,
  );
  // The window follows on the scroll event; two frames let it land.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function clickLine(page: Page, line: number): Promise<void> {
  const { x, y, shown } = await linePosition(page, line);
  expect(shown).toBe(true);
  await page.mouse.click(x, y);
}

const press = (page: Page, keys: string) => page.keyboard.press(keys);

describe("a text of many lines", () => {
  it("holds only the lines near the view in the text area and sends every row", async () => {
    const page = await importRows();
    const held = await page.inputValue(ins.editor);
    expect(held.startsWith('[\n  {\n    "title": "row 1",\n    "n": 1\n  },')).toBe(true);
    expect(held).not.toContain('"row 3000"');
    expect(held.split("\n").length).toBeLessThan(1000);
    expect(await submitBatch(page)).toStrictEqual(expectedRows());
    expect(await page.locator(ins.cards).allTextContents()).toStrictEqual(["Inserted" + ROWS, "Failed0", "Errors0"]);
  });

  it("shows the last rows at the end of the scroll range, and any part in between", async () => {
    const page = await importRows();
    await scrollFrameTo(page, 1);
    expect((await page.inputValue(ins.editor)).endsWith(`"title": "row ${ROWS}",\n    "n": ${ROWS}\n  }\n]`)).toBe(true);
    expect((await linePosition(page, LINES - 1)).shown).toBe(true);
    await scrollFrameTo(page, 0.5);
    const middle = nLine(ROWS / 2);
    expect((await linePosition(page, middle)).shown).toBe(true);
    expect(await page.inputValue(ins.editor)).toContain(`"title": "row ${ROWS / 2}",\n    "n": ${ROWS / 2}\n`);
  });

  it("puts what is typed on the line clicked, far down the text, and nowhere else", async () => {
    const page = await importRows();
    await scrollFrameTo(page, 0.5);
    await clickLine(page, nLine(ROWS / 2));
    await press(page, "End");
    await page.keyboard.type("7");
    // Scrolling on after typing moves the window over the edited text.
    await scrollFrameTo(page, 0.9);
    await scrollFrameTo(page, 0.1);
    const rows = expectedRows();
    rows[ROWS / 2 - 1].n = Number(`${ROWS / 2}7`);
    expect(await submitBatch(page)).toStrictEqual(rows);
  });

  it("keeps the caret when the view is scrolled away, and typing brings it back", async () => {
    const page = await importRows();
    await clickLine(page, nLine(2));
    await press(page, "End");
    await scrollFrameTo(page, 1);
    expect((await linePosition(page, nLine(2))).shown).toBe(false);
    await page.keyboard.type("5");
    expect((await linePosition(page, nLine(2))).shown).toBe(true);
    const rows = expectedRows();
    rows[1].n = 25;
    expect(await submitBatch(page)).toStrictEqual(rows);
  });

  it("goes to the very start and end with Ctrl+Home and Ctrl+End", async () => {
    const page = await importRows();
    await clickLine(page, 5);
    await press(page, "Control+End");
    await press(page, "Backspace");
    await page.keyboard.type(',{"title":"last","n":0}]');
    expect((await linePosition(page, LINES - 1)).shown).toBe(true);
    await press(page, "Control+Home");
    await press(page, "Delete");
    await page.keyboard.type('[{"title":"first","n":0},');
    expect(await submitBatch(page)).toStrictEqual([{ title: "first", n: 0 }, ...expectedRows(), { title: "last", n: 0 }]);
  });

  it("pages down and up a view's height at a time, the view following the caret", async () => {
    const page = await importRows();
    await clickLine(page, nLine(2));
    const start = await caretLine(page);
    expect(start.index).toBe(nLine(2));
    for (let step = 0; step < 40; step++) await press(page, "PageDown");
    const down = await caretLine(page);
    expect(down.index).toBe(start.index + 40 * start.pageLines);
    expect(down.shown).toBe(true);
    await press(page, "PageUp");
    const up = await caretLine(page);
    expect(up.index).toBe(down.index - start.pageLines);
    expect(up.shown).toBe(true);
  });

  it("selects, cuts and pastes the whole text, not only the lines in the text area", async () => {
    const page = await importRows();
    await clickLine(page, 3);
    await press(page, "Control+A");
    // Keys that neither move nor edit keep the whole text selected.
    await press(page, "Escape");
    await press(page, "CapsLock");
    await press(page, "CapsLock");
    await press(page, "Control+X");
    expect(await page.inputValue(ins.editor)).toBe("");
    // An empty editor reads as {}: one object of the current class without properties.
    expect(await submitBatch(page)).toStrictEqual([{}]);
    await page.click(ins.editor);
    await press(page, "Control+V");
    expect(await submitBatch(page)).toStrictEqual(expectedRows());
  });

  it("replaces the whole text when typing over select all", async () => {
    const page = await importRows();
    await clickLine(page, 3);
    await press(page, "Control+A");
    await page.keyboard.type("[]");
    expect(await page.inputValue(ins.editor)).toBe("[]");
    expect(await submitBatch(page)).toBeUndefined();
    expect(await page.textContent(ins.error)).toBe("No objects to insert.");
  });

  it("undoes and redoes its own edits after the window moved, and never typing in other fields", async () => {
    const page = await importRows();
    await scrollFrameTo(page, 0.5);
    await clickLine(page, nLine(ROWS / 2));
    await press(page, "End");
    await page.keyboard.type("78");
    await scrollFrameTo(page, 1);
    await press(page, "Control+Z");
    // The caret comes back into view with the edit taken back.
    expect((await linePosition(page, nLine(ROWS / 2))).shown).toBe(true);
    await clickLine(page, nLine(ROWS / 2));
    await press(page, "Control+A");
    await page.keyboard.type("x");
    await press(page, "Control+Z");
    await press(page, "Control+Shift+Z");
    expect(await page.inputValue(ins.editor)).toBe("x");
    await press(page, "Control+Z");
    // The first edit goes too; with the history used up, more undo changes nothing, also not the
    // endpoint field, whose typing is older than the import.
    for (let step = 0; step < 4; step++) await press(page, "Control+Z");
    expect(await page.inputValue("#endpoint")).toBe(rig.doubleUrl);
    // The caret stands where the edit was taken back, and the line holds its imported value again.
    expect(await page.inputValue(ins.editor)).toContain(`"n": ${ROWS / 2}\n`);
    await press(page, "Control+Shift+Z");
    const rows = expectedRows();
    rows[ROWS / 2 - 1].n = Number(`${ROWS / 2}7`);
    expect(await submitBatch(page)).toStrictEqual(rows);
    // The ids a chunked insert writes into the text come from elsewhere, as an import does: the
    // history starts anew, so undo cannot take them out and make the next insert duplicate.
    await page.click(ins.editor);
    for (let step = 0; step < 2; step++) await press(page, "Control+Z");
    expect(await submitBatch(page)).toStrictEqual(rows);
  });

  it("reaches every line of a text taller than a browser can draw in one element", async () => {
    // 2.4 million lines: at the editor's line height above the ~33.5 million pixels an element may have.
    const rows = 800_000;
    const page = await rig.openWorkbench();
    page.setDefaultTimeout(60_000);
    await connect(page, { endpoint: rig.doubleUrl });
    await tab(page, "insert").click();
    const csv = "title\n" + Array.from({ length: rows }, (_, index) => `t${index + 1}`).join("\n");
    await page.setInputFiles(ins.file, { name: "tall.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
    await page.locator(ins.frame).waitFor();
    // Row r's title stands on line 3r - 1 (after "[" and the row's "  {").
    const shownTitles = () =>
      page.evaluate((selector) => {
        const frame = document.querySelector(selector) as HTMLElement;
        const area = frame.querySelector("textarea")!;
        const frameBox = frame.getBoundingClientRect();
        const areaBox = area.getBoundingClientRect();
        const lineHeight = areaBox.height / area.value.split("\n").length;
        const lines = area.value.split("\n");
        const shown = lines.filter((_, index) => {
          const middle = areaBox.top + (index + 0.5) * lineHeight;
          return middle > frameBox.top && middle < frameBox.top + frame.clientHeight;
        });
        return shown.map((line) => /"title": "t(\d+)"/.exec(line)?.[1]).filter((title) => title !== undefined).map(Number);
      }, ins.frame);
    await scrollFrameTo(page, 1);
    expect((await shownTitles()).at(-1)).toBe(rows);
    await scrollFrameTo(page, 0.5);
    const middle = await shownTitles();
    expect(middle.length).toBeGreaterThan(3);
    expect(Math.abs(middle[0] - rows / 2)).toBeLessThan(rows / 100);
    // Titles shown one after another: the lines in view are consecutive lines of the text.
    expect(middle).toStrictEqual(middle.map((_, index) => middle[0] + index));

    // Moving the caret below the view and pasting many lines there: the view follows the caret.
    const box = (await page.locator(ins.frame).boundingBox())!;
    await page.mouse.click(box.x + 40, box.y + 30);
    const clicked = await page.evaluate((selector) => {
      const area = document.querySelector(selector + " textarea") as HTMLTextAreaElement;
      return area.value.slice(0, area.selectionEnd).split("\n").length;
    }, ins.frame);
    expect(clicked).toBeGreaterThan(0);
    for (let step = 0; step < 90; step++) await press(page, "ArrowDown");
    await page.keyboard.insertText("Z\n".repeat(60));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const [typedLine] = await page.evaluate((selector) => {
      const frame = document.querySelector(selector) as HTMLElement;
      const area = frame.querySelector("textarea")!;
      const lines = area.value.split("\n");
      const index = area.value.slice(0, area.selectionEnd).split("\n").length - 1;
      const areaBox = area.getBoundingClientRect();
      const y = areaBox.top + (index + 0.5) * (areaBox.height / lines.length);
      const frameTop = frame.getBoundingClientRect().top;
      return [{ pasted: lines.slice(index - 59, index), shown: y > frameTop && y < frameTop + frame.clientHeight }];
    }, ins.frame);
    expect(typedLine.pasted).toStrictEqual(Array.from({ length: 59 }, () => "Z"));
    expect(typedLine.shown).toBe(true);
  });

  it("returns to the plain text area for a short text from elsewhere", async () => {
    const page = await importRows();
    await page.click(ins.reset);
    await page.locator(ins.frame).waitFor({ state: "detached" });
    expect(await page.inputValue(ins.editor)).toBe('[\n  {\n    "title": "",\n    "n": 0\n  }\n]');
  });
});
