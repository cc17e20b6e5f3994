// The Insert tab in the real program's window: choose a CSV file through the import control, check the
// typed rows in the editor, insert them as a batch into the Weaviate double and read the tally.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { command } from "./support/webdriver";

const SEED = {
  classes: [
    {
      class: "Article",
      vectorizer: "none",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "wordCount", dataType: ["int"] },
        { name: "published", dataType: ["boolean"] },
        { name: "tags", dataType: ["text[]"] },
      ],
    },
  ],
  objects: [],
};

// A spreadsheet export: byte-order mark, CR LF, a quoted comma, a doubled quote, a line break in a cell.
const CSV =
  "\uFEFFtitle,wordCount,published,tags\r\n" +
  '"Hello, world",12,TRUE,a| b |c\r\n' +
  '"He said ""hi""",7.9,no,\r\n' +
  '"two\nlines",x,true,z\r\n';

const ROWS = [
  { title: "Hello, world", wordCount: 12, published: true, tags: ["a", "b", "c"] },
  { title: 'He said "hi"', wordCount: 7, published: false },
  { title: "two\nlines", wordCount: null, published: true, tags: ["z"] },
];

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

describe("the Insert tab in the desktop window", () => {
  let double: RunningDouble;
  let desktop: Desktop;
  let folder: string;
  beforeAll(async () => {
    folder = mkdtempSync(path.join(tmpdir(), "korvane-insert-"));
    double = await startWeaviateDouble({ port: 0, seed: SEED, profile: "1.28" });
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  async function typeInto(css: string, text: string): Promise<void> {
    const { session } = desktop;
    const element = await session.find(css);
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${element}/clear`, {});
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${element}/value`, { text });
  }

  // Presses Insert, waits until the submission has ended and returns the texts of the three result cards.
  async function insertAndReadCards(): Promise<string[]> {
    const { session } = desktop;
    await session.click(await session.find(".insert-grid .panel-title button"));
    await session.waitFor(
      "const button = document.querySelector('.insert-grid .panel-title button');" +
        "return !button.disabled && button.textContent === 'Insert' && !!document.querySelector('.insert-result')",
    );
    return session.execute<string[]>(
      "return [...document.querySelectorAll('.insert-result .summary-grid article')].map((card) => card.textContent)",
    );
  }

  async function batchPosts(): Promise<{ headers: Record<string, string>; body: string | null }[]> {
    const log = (await (await fetch(double.url + "/__double/requests")).json()) as {
      method: string;
      path: string;
      headers: Record<string, string>;
      body: string | null;
    }[];
    return log.filter((request) => request.method === "POST" && request.path === "/v1/batch/objects");
  }

  const editorValue = () => desktop.session.execute<string>("return document.querySelector('.insert-grid textarea').value");

  it("imports a CSV file chosen in the control and inserts the rows as a batch", async () => {
    const { session } = desktop;
    const file = path.join(folder, "articles.csv");
    writeFileSync(file, CSV, "utf8");

    await typeInto("#endpoint", double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    const insertTab = await session.execute<Record<string, string>>(
      "return [...document.querySelectorAll('.tabs button')].find((button) => button.textContent === 'insert')",
    );
    await session.click(Object.values(insertTab)[0]);
    await session.waitFor("return !!document.querySelector('.insert-grid textarea')");
    const template = await editorValue();
    expect(JSON.parse(template)).toStrictEqual([{ title: "", wordCount: 0, published: false, tags: [] }]);

    // A file is chosen the WebDriver way: its path typed into the file input of the control.
    const input = await session.find(".insert-toolbar .file-input input");
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${input}/value`, { text: file });
    await session.waitFor(`return document.querySelector('.insert-grid textarea').value !== ${JSON.stringify(template)}`);
    expect(await editorValue()).toBe(JSON.stringify(ROWS, null, 2));
    expect(await session.execute("return document.querySelector('.insert-toolbar .file-name').textContent")).toBe("articles.csv");
    expect(await session.execute("return document.querySelector('.insert-toolbar .file-input input').value")).toBe("");

    const cards = await insertAndReadCards();
    const [post] = await batchPosts();
    expect(post.headers.origin).toBe("korvane://localhost");
    expect(post.headers["content-type"]).toBe("application/json");
    expect(post.body).toBe(JSON.stringify({ objects: ROWS.map((properties) => ({ class: "Article", properties })) }));

    const listed = (await (await fetch(double.url + "/v1/objects?class=Article&limit=10")).json()) as {
      objects: { properties: { title: string } }[];
    };
    // The database drops null members, so the row whose wordCount did not convert is stored too.
    expect(cards).toStrictEqual(["Inserted3", "Failed0", "Errors0"]);
    expect(listed.objects.map((object) => object.properties.title).sort()).toStrictEqual(['He said "hi"', "Hello, world", "two\nlines"]);
  });

  // A CSV of many rows, imported into the windowed editor with the double emptied and its log cleared.
  const MANY = 3000;
  const manyRows = () => Array.from({ length: MANY }, (_, row) => ({ title: `row ${row + 1}`, wordCount: row + 1 }));
  async function importManyRows(): Promise<void> {
    const { session } = desktop;
    const file = path.join(folder, "many.csv");
    writeFileSync(file, "title,wordCount\n" + manyRows().map((row) => `${row.title},${row.wordCount}`).join("\n"), "utf8");
    await fetch(double.url + "/__double/reset", { method: "POST" });
    await session.click(await session.find(".insert-toolbar button.secondary"));
    await session.waitFor("return !document.querySelector('.insert-grid .payload-window')");
    const input = await session.find(".insert-toolbar .file-input input");
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${input}/value`, { text: file });
    await session.waitFor("return !!document.querySelector('.insert-grid .payload-window textarea')");
  }

  // The properties of the objects in the batches sent since the import, in the order sent.
  async function sentRows(): Promise<{ title: string; wordCount: number }[]> {
    return (await batchPosts()).flatMap((post) =>
      (JSON.parse(post.body!) as { objects: { properties: { title: string; wordCount: number } }[] }).objects.map((object) => object.properties),
    );
  }

  // Keys sent to the focused text area (WebDriver key codes: U+E00F is Page Down, U+E010 End).
  async function keys(text: string): Promise<void> {
    const { session } = desktop;
    const area = await session.find(".payload-window textarea");
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${area}/value`, { text });
  }

  // Control and a letter, as key actions: releasing Control with the null key (U+E000) of typed text
  // makes WebKit's driver send one more keydown ("Unidentified"), which a real keyboard does not.
  async function control(letter: string): Promise<void> {
    const { session } = desktop;
    const actions = [
      { type: "keyDown", value: "\uE009" },
      { type: "keyDown", value: letter },
      { type: "keyUp", value: letter },
      { type: "keyUp", value: "\uE009" },
    ];
    await command(session.baseUrl, "POST", `/session/${session.id}/actions`, { actions: [{ type: "key", id: "keyboard", actions }] });
    await command(session.baseUrl, "DELETE", `/session/${session.id}/actions`);
  }

  it("takes a CSV of many rows into the windowed editor, goes to its end, types there and inserts every row", async () => {
    const { session } = desktop;
    const count = MANY;
    await importManyRows();
    const held = await editorValue();
    expect(held.startsWith('[\n  {\n    "title": "row 1",\n    "wordCount": 1\n  },')).toBe(true);
    expect(held).not.toContain(`"row ${count}"`);

    // Scrolled to the end, the text area holds the last rows, drawn inside the frame.
    await session.execute("const frame = document.querySelector('.payload-window'); frame.scrollTop = frame.scrollHeight;");
    const lastRow = `"title": "row ${count}",\n    "wordCount": ${count}\n  }\n]`;
    await session.waitFor(`return document.querySelector('.insert-grid textarea').value.endsWith(${JSON.stringify(lastRow)})`);
    const [areaBottom, frameTop, frameBottom] = await session.execute<number[]>(
      "const frame = document.querySelector('.payload-window').getBoundingClientRect();" +
        "const area = document.querySelector('.payload-window textarea').getBoundingClientRect();" +
        "return [area.bottom, frame.top, frame.bottom];",
    );
    expect(areaBottom).toBeGreaterThan(frameTop);
    expect(areaBottom).toBeLessThanOrEqual(frameBottom);

    // Keys go to the end of the text: the closing bracket is replaced by one more object.
    await keys('\uE003,{"title":"typed at the end","wordCount":0}]');
    const cards = await insertAndReadCards();
    expect(cards).toStrictEqual([`Inserted${count + 1}`, "Failed0", "Errors0"]);
    expect(await sentRows()).toStrictEqual([...manyRows(), { title: "typed at the end", wordCount: 0 }]);
  });

  it("pages, undoes, and cuts and pastes the whole text with the keyboard in the windowed editor", async () => {
    const { session } = desktop;
    await importManyRows();
    // The caret at the end of the first row's wordCount line (line 3), then five pages down.
    const caret = () =>
      session.execute<{ line: number; text: string; shown: boolean; page: number }>(
        "const frame = document.querySelector('.payload-window'); const area = frame.querySelector('textarea');" +
          `const lineHeight = (frame.firstElementChild.offsetHeight - 22) / ${2 + 4 * MANY};` +
          "const first = Math.round((area.offsetTop - 11) / lineHeight);" +
          "const inWindow = area.value.slice(0, area.selectionEnd).split('\\n').length - 1;" +
          "const y = area.getBoundingClientRect().top + (inWindow + 0.5) * lineHeight; const top = frame.getBoundingClientRect().top;" +
          "return { line: first + inWindow, text: area.value.split('\\n')[inWindow], shown: y > top && y < top + frame.clientHeight," +
          " page: Math.floor((frame.clientHeight - 22) / lineHeight) - 1 };",
      );
    await session.execute("const area = document.querySelector('.payload-window textarea'); area.focus(); area.setSelectionRange(46, 46);");
    const start = await caret();
    expect(start.line).toBe(3);
    await keys("\uE00F\uE00F\uE00F\uE00F\uE00F");
    const paged = await caret();
    expect(paged.line).toBe(3 + 5 * start.page);
    expect(paged.shown).toBe(true);

    // An edit far down, taken back with Ctrl+Z.
    await keys("\uE0107");
    const edited = (await caret()).text;
    expect(edited).toMatch(/^ {4}"(title": "row \d+",|wordCount": \d+)7$/);
    await control("z");
    expect((await caret()).text).toBe(edited.slice(0, -1));
    // Select all and cut leaves nothing, not only an empty window: the frame has nothing left to scroll.
    // Paste puts every row back.
    await control("a");
    await control("x");
    expect(await editorValue()).toBe("");
    expect(await session.execute("const frame = document.querySelector('.payload-window'); return frame.scrollHeight > frame.clientHeight")).toBe(false);
    await control("v");
    await session.waitFor("return document.querySelector('.insert-grid textarea').value.length > 0");
    expect(await insertAndReadCards()).toStrictEqual([`Inserted${MANY}`, "Failed0", "Errors0"]);
    expect(await sentRows()).toStrictEqual(manyRows());
  });
});
