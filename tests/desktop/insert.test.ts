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
    double = await startWeaviateDouble({ port: 0, seed: SEED });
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

    await session.click(await session.find(".insert-grid .panel-title button"));
    await session.waitFor(
      "const button = document.querySelector('.insert-grid .panel-title button');" +
        "return !button.disabled && button.textContent === 'Insert' && !!document.querySelector('.insert-result')",
    );
    const cards = await session.execute<string[]>(
      "return [...document.querySelectorAll('.insert-result .summary-grid article')].map((card) => card.textContent)",
    );
    const log = (await (await fetch(double.url + "/__double/requests")).json()) as {
      method: string;
      path: string;
      headers: Record<string, string>;
      body: string | null;
    }[];
    const [post] = log.filter((request) => request.method === "POST" && request.path === "/v1/batch/objects");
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
});
