// The Insert tab in Chromium against the Weaviate double: creating a class, one object and batches,
// every failure message, and filling the editor from files chosen through the import control.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { insertSel as ins } from "./support/insertTab";
import { chooseClass, openConnected, sel, tab } from "./support/workbench";

const SEED = {
  classes: [
    {
      class: "Article",
      vectorizer: "none",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "wordCount", dataType: ["int"] },
        { name: "score", dataType: ["number"] },
        { name: "published", dataType: ["boolean"] },
        { name: "tags", dataType: ["text[]"] },
      ],
    },
    { class: "Note", vectorizer: "none", properties: [{ name: "text", dataType: ["text"] }, { name: "priority", dataType: ["int"] }] },
  ],
  objects: [],
};

const rig = useWorkbenchRig({ seed: SEED, profile: "1.28" });

const ARTICLE_BATCH = '[\n  {\n    "title": "",\n    "wordCount": 0,\n    "score": 0,\n    "published": false,\n    "tags": []\n  }\n]';
const SCHEMA_TEMPLATE_START = '{\n  "class": "MyClass",\n  "description": "Describe this class",';

async function openInsert(page?: Page): Promise<Page> {
  const opened = await openConnected(rig, page);
  await tab(opened, "insert").click();
  await opened.locator(ins.editor).waitFor();
  return opened;
}

// Presses the submit button and waits until the submission has ended.
async function submit(page: Page): Promise<void> {
  await page.click(ins.submit);
  await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^(Insert|Create)$/ }).waitFor();
}

async function cards(page: Page): Promise<string[]> {
  return page.locator(ins.cards).evaluateAll((articles) => articles.map((article) => article.textContent ?? ""));
}

async function chooseFile(page: Page, name: string, content: string | Buffer): Promise<void> {
  const buffer = typeof content === "string" ? Buffer.from(content, "utf8") : content;
  await page.setInputFiles(ins.file, { name, mimeType: "application/octet-stream", buffer });
}

// Waits until the editor holds something other than `before`.
async function editorAfter(page: Page, before: string): Promise<string> {
  await page.waitForFunction(
    ([selector, old]) => (document.querySelector(selector) as HTMLTextAreaElement).value !== old,
    [ins.editor, before] as const,
  );
  return page.inputValue(ins.editor);
}

async function posts(path: string): Promise<{ headers: Record<string, string>; body: string | null }[]> {
  return (await rig.double.requests()).filter((request) => request.method === "POST" && request.path === path);
}

async function storedObjects(className: string): Promise<Record<string, unknown>[]> {
  const response = await fetch(`${rig.doubleUrl}/v1/objects?class=${className}&limit=100`, { signal: AbortSignal.timeout(10_000) });
  return ((await response.json()) as { objects: { properties: Record<string, unknown> }[] }).objects.map((o) => o.properties);
}

describe("the tab", () => {
  it("opens in batch mode with the first class's template and no result yet", async () => {
    const page = await openInsert();
    expect(await page.textContent(ins.heading)).toBe("Insert batch into Article");
    expect(await page.textContent(ins.submit)).toBe("Insert");
    expect(await page.inputValue(ins.mode)).toBe("batch");
    expect(await page.locator(`${ins.mode} option`).evaluateAll((options) =>
      options.map((option) => [(option as HTMLOptionElement).value, option.textContent]),
    )).toStrictEqual([["schema", "Schema/Class"], ["object", "Single object"], ["batch", "Batch objects"]]);
    expect(await page.textContent(".insert-toolbar .mode-group")).toBe("ModeSchema/ClassSingle objectBatch objects");
    expect(await page.textContent(ins.fileCaption)).toBe("Import file (CSV / JSON)");
    expect(await page.getAttribute(ins.file, "accept")).toBe(".csv,.json,.jsonl,application/json,text/csv");
    expect(await page.getAttribute(ins.file, "multiple")).toBeNull();
    expect(await page.isEnabled(ins.file)).toBe(true);
    expect(await page.isVisible(ins.file)).toBe(false);
    expect(await page.textContent(ins.reset)).toBe("Reset template");
    expect(await page.locator(ins.fileName).count()).toBe(0);
    expect(await page.textContent(ins.hint)).toBe(
      "Provide a JSON array of objects. CSV headers should match property names; array fields use | as separator.",
    );
    expect(await page.inputValue(ins.editor)).toBe(ARTICLE_BATCH);
    expect(await page.getAttribute(ins.editor, "placeholder")).toBeNull();
    expect(await page.locator(`${ins.resultSection} h2`).textContent()).toBe("Result");
    expect(await page.textContent(`${ins.resultSection} .empty-state`)).toBe("Submit a request to see the result.");
  });

  it.each([
    ["schema", "Create schema/class", "Create", "Provide a Weaviate class schema object and submit to /v1/schema.", false],
    [
      "object",
      "Create object in Note",
      "Create",
      "Provide one object payload. Use either { class, properties } or plain properties JSON. CSV import uses the first row.",
      true,
    ],
  ])("switches to %s mode with its heading, label, hint, template and file control", async (mode, heading, label, hint, fileEnabled) => {
    const page = await openInsert();
    await chooseClass(page, "Note");
    await page.selectOption(ins.mode, mode);
    expect(await page.textContent(ins.heading)).toBe(heading);
    expect(await page.textContent(ins.submit)).toBe(label);
    expect(await page.textContent(ins.hint)).toBe(hint);
    expect(await page.isEnabled(ins.file)).toBe(fileEnabled);
    const template = await page.inputValue(ins.editor);
    if (mode === "schema") expect(template.startsWith(SCHEMA_TEMPLATE_START)).toBe(true);
    else expect(template).toBe('{\n  "class": "Note",\n  "properties": {\n    "text": "",\n    "priority": 0\n  }\n}');
  });
});

describe("submitting", () => {
  it("creates a class and lands on the Overview of the reloaded schema, the editor reset", async () => {
    const page = await openInsert();
    await page.selectOption(ins.mode, "schema");
    const definition = { class: "Journal", vectorizer: "none", properties: [{ name: "entry", dataType: ["text"] }] };
    await page.fill(ins.editor, JSON.stringify(definition, null, 2));
    await page.click(ins.submit);
    await page.locator(".overview-card h2", { hasText: /^Journal$/ }).waitFor();

    const [post] = await posts("/v1/schema");
    expect(post.body).toBe(JSON.stringify(definition));
    expect(post.headers["content-type"]).toBe("application/json");
    const reloads = (await rig.double.requests()).filter((request) => request.method === "GET" && request.path === "/v1/schema");
    expect(reloads).toHaveLength(2);
    expect(await page.locator(".overview-card h2").allTextContents()).toContain("Journal");

    await tab(page, "insert").click();
    expect(await page.inputValue(ins.mode)).toBe("schema");
    expect((await page.inputValue(ins.editor)).startsWith(SCHEMA_TEMPLATE_START)).toBe(true);
    expect(await page.textContent(`${ins.resultSection} .empty-state`)).toBe("Submit a request to see the result.");
  });

  it("creates one object of the current class from plain properties", async () => {
    const page = await openInsert();
    await chooseClass(page, "Note");
    await page.selectOption(ins.mode, "object");
    await page.fill(ins.editor, '{"text":"hello","priority":2}');
    await submit(page);
    expect(await cards(page)).toStrictEqual(["Inserted1", "Failed0", "Errors0"]);
    expect(await page.textContent(".insert-result .empty-state")).toBe("No errors reported.");
    expect(await page.locator(ins.error).count()).toBe(0);
    const [post] = await posts("/v1/objects");
    expect(post.body).toBe('{"class":"Note","properties":{"text":"hello","priority":2}}');
    expect(await storedObjects("Note")).toStrictEqual([{ text: "hello", priority: 2 }]);
  });

  it("tallies a batch in which the database refuses some objects", async () => {
    const page = await openInsert();
    await chooseClass(page, "Note");
    await page.fill(ins.editor, '[{"text":"kept"},{"priority":"high"},{"class":"Note","properties":{"priority":1.5}}]');
    await submit(page);
    const [post] = await posts("/v1/batch/objects");
    expect(JSON.parse(post.body!)).toStrictEqual({
      objects: [
        { class: "Note", properties: { text: "kept" } },
        { class: "Note", properties: { priority: "high" } },
        { class: "Note", properties: { priority: 1.5 } },
      ],
    });
    // The same batch sent straight to the double gives the messages the page must show.
    const answer = (await (
      await fetch(rig.doubleUrl + "/v1/batch/objects", { method: "POST", headers: { "content-type": "application/json" }, body: post.body })
    ).json()) as { result: { errors?: { error: { message: string }[] } } }[];
    const messages = answer.flatMap((entry) => entry.result.errors?.error.map((error) => error.message) ?? []);
    expect(messages).toHaveLength(2);
    expect(await cards(page)).toStrictEqual(["Inserted1", "Failed2", "Errors2"]);
    expect(await page.textContent(ins.messages)).toBe(messages.join("\n"));
  });

  it("shows Submitting... on a disabled button while the request is in flight", async () => {
    const page = await openInsert();
    await rig.double.fault({ method: "POST", path: "/v1/batch/objects", delayMs: 1500 });
    await page.click(ins.submit);
    await page.locator(ins.submit, { hasText: /^Submitting\.\.\.$/ }).waitFor();
    expect(await page.isDisabled(ins.submit)).toBe(true);
    // The editor stays usable meanwhile.
    await page.fill(ins.editor, "[]");
    await page.locator(`${ins.submit}:not([disabled])`, { hasText: /^Insert$/ }).waitFor();
    expect(await cards(page)).toStrictEqual(["Inserted1", "Failed0", "Errors0"]);
  });
});

describe("failed submissions", () => {
  async function failsWith(page: Page, expected: string | RegExp): Promise<void> {
    await submit(page);
    const shown = await page.textContent(ins.error);
    if (typeof expected === "string") expect(shown).toBe(expected);
    else expect(shown).toMatch(expected);
    expect(await page.locator(ins.cards).count()).toBe(0);
    expect(await page.textContent(`${ins.resultSection} .empty-state`)).toBe("Submit a request to see the result.");
  }

  it.each([
    ["text that is not JSON", "{broken"],
    ["blanks only", "   "],
  ])("shows the JSON parser's message for %s, sending nothing", async (_name, text) => {
    const page = await openInsert();
    await page.fill(ins.editor, text);
    const message = await page.evaluate((t) => {
      try {
        JSON.parse(t);
        return "";
      } catch (error) {
        return (error as Error).message;
      }
    }, text);
    await failsWith(page, message);
    expect(await page.inputValue(ins.editor)).toBe(text);
    expect(await posts("/v1/batch/objects")).toHaveLength(0);
  });

  it("refuses an empty batch", async () => {
    const page = await openInsert();
    await page.fill(ins.editor, "[]");
    await failsWith(page, "No objects to insert.");
  });

  it("refuses a null element", async () => {
    const page = await openInsert();
    await page.fill(ins.editor, '[{"title":"a"}, null]');
    await failsWith(page, "Batch element 2 is null, not an object.");
  });

  it.each([
    ["object", '{"title":"x"}', "Class is required for object insert. Select a class or include class in JSON."],
    [
      "batch",
      '[{"title":"x"}]',
      'Class is required for batch insert. Select a class or use {"objects":[{"class":"...","properties":{...}}]} format.',
    ],
  ])("needs a class in %s mode when the schema has none", async (mode, text, message) => {
    const page = await rig.openWorkbench();
    await rig.double.answerJson("/v1/schema", { classes: [] }, { method: "GET" });
    await openInsert(page);
    await page.selectOption(ins.mode, mode);
    expect(await page.textContent(ins.heading)).toBe(mode === "object" ? "Create object" : "Insert batch");
    await page.fill(ins.editor, text);
    await failsWith(page, message);
    expect(await posts("/v1/objects")).toHaveLength(0);
    expect(await posts("/v1/batch/objects")).toHaveLength(0);
  });

  it.each([
    ["a 422", { status: 422, reason: "Unprocessable Entity", body: '{"error":[{"message":"hidden"}]}', contentType: "application/json" }, "Weaviate returned 422 Unprocessable Entity"],
    ["a 500 with an empty reason", { status: 500, reason: "", body: "" }, "Weaviate returned 500 "],
    ["a dropped connection (Chromium retries once on a reused connection)", { drop: "before-head" as const, times: 2 }, "Failed to fetch"],
    ["an answer that is not JSON", { status: 200, body: "<html>", contentType: "text/html" }, /JSON/],
    ["an answer that is not a list", { status: 200, body: '{"objects":[]}', contentType: "application/json" }, "Weaviate returned an unexpected batch answer: not a list of results."],
    ["an answer with a null entry", { status: 200, body: "[null]", contentType: "application/json" }, "Weaviate returned an unexpected batch answer: result 1 is null."],
  ])("reports %s from the batch endpoint", async (_name, fault, message) => {
    const page = await openInsert();
    await rig.double.fault({ method: "POST", path: "/v1/batch/objects", ...fault });
    await failsWith(page, message);
    expect(await page.inputValue(ins.editor)).toBe(ARTICLE_BATCH);
  });

  it("reports the database's refusal of a class that already exists", async () => {
    const page = await openInsert();
    await page.selectOption(ins.mode, "schema");
    await page.fill(ins.editor, '{"class":"Article"}');
    await failsWith(page, /^Weaviate returned 422 /);
    expect(await page.locator(sel.connectButton).textContent()).toBe("Connect");
  });
});

const ARTICLES_CSV = [
  "\uFEFFtitle,wordCount,score,published,tags,extra",
  '"Hello, world",12,3.5,TRUE,a| b |c,x',
  '"He said ""hi""",7.9,0x10,yes,,',
  "",
  '"two\nlines",,abc,true,z,',
].join("\r\n");

const ARTICLES_ROWS = [
  { title: "Hello, world", wordCount: 12, score: 3.5, published: true, tags: ["a", "b", "c"], extra: "x" },
  { title: 'He said "hi"', wordCount: 7, score: 16, published: false },
  { title: "two\nlines", score: null, published: true, tags: ["z"] },
];

describe("importing files", () => {
  it("fills the batch editor from a CSV file typed by the class, and inserts it", async () => {
    const page = await openInsert();
    await chooseFile(page, "articles.csv", ARTICLES_CSV);
    const text = await editorAfter(page, ARTICLE_BATCH);
    expect(text).toBe(JSON.stringify(ARTICLES_ROWS, null, 2));
    expect(await page.textContent(ins.fileName)).toBe("articles.csv");
    // Cleared, so that the same file chosen again is a change again.
    expect(await page.inputValue(ins.file)).toBe("");

    await page.fill(ins.editor, text.replace(',\n    "extra": "x"', "").replace('"score": null,', ""));
    await submit(page);
    expect(await cards(page)).toStrictEqual(["Inserted3", "Failed0", "Errors0"]);
    expect(await page.textContent(ins.fileName)).toBe("articles.csv");
    expect((await storedObjects("Article")).map((o) => o.title).sort()).toStrictEqual(["He said \"hi\"", "Hello, world", "two\nlines"]);
  });

  it("names a large file as being read until the editor is filled", async () => {
    const page = await openInsert();
    // Every text the indicator shows, however briefly.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __seen: string[] }).__seen = seen;
      new MutationObserver(() => {
        const shown = document.querySelector(".insert-toolbar .import-progress")?.textContent ?? null;
        if (shown !== null && seen.at(-1) !== shown) seen.push(shown);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    const rows = 50_000;
    await chooseFile(page, "big.csv", "title,wordCount\n" + Array.from({ length: rows }, (_, index) => `"t, ${index}",${index}`).join("\r\n"));
    await page.locator(ins.frame).waitFor();
    await page.locator(ins.progress).waitFor({ state: "detached" });
    expect(await page.evaluate(() => (window as unknown as { __seen: string[] }).__seen)).toStrictEqual(["Reading big.csv…"]);
    expect(await page.textContent(ins.fileName)).toBe("big.csv");
  });

  it("imports the same file twice in a row", async () => {
    const page = await openInsert();
    await chooseFile(page, "articles.csv", ARTICLES_CSV);
    const imported = await editorAfter(page, ARTICLE_BATCH);
    await page.fill(ins.editor, "edited");
    await chooseFile(page, "articles.csv", ARTICLES_CSV);
    expect(await editorAfter(page, "edited")).toBe(imported);
  });

  it("takes the first row in object mode, and {} from a header alone", async () => {
    const page = await openInsert();
    await page.selectOption(ins.mode, "object");
    const template = await page.inputValue(ins.editor);
    await chooseFile(page, "articles.csv", ARTICLES_CSV);
    expect(await editorAfter(page, template)).toBe(JSON.stringify(ARTICLES_ROWS[0], null, 2));
    await chooseFile(page, "header.csv", "title,wordCount\r\n");
    expect(await editorAfter(page, JSON.stringify(ARTICLES_ROWS[0], null, 2))).toBe("{}");
    expect(await page.textContent(ins.fileName)).toBe("header.csv");
  });

  it.each([
    ["DATA.CSV", "title\nA\n", '[\n  {\n    "title": "A"\n  }\n]'],
    ["rows.json", '[{"title": "as typed"}, oops', '[{"title": "as typed"}, oops'],
    ["data.csv.txt", "title\nA\n", "title\nA\n"],
  ])("reads %s by its name", async (name, content, expected) => {
    const page = await openInsert();
    await chooseFile(page, name, content);
    expect(await editorAfter(page, ARTICLE_BATCH)).toBe(expected);
    expect(await page.textContent(ins.fileName)).toBe(name);
  });

  it("keeps the last result and error, and Reset template clears only the file name and editor", async () => {
    const page = await openInsert();
    await page.fill(ins.editor, "[]");
    await submit(page);
    await chooseFile(page, "rows.json", "[1]");
    expect(await editorAfter(page, "[]")).toBe("[1]");
    expect(await page.textContent(ins.error)).toBe("No objects to insert.");
    await page.click(ins.reset);
    expect(await page.inputValue(ins.editor)).toBe(ARTICLE_BATCH);
    expect(await page.locator(ins.fileName).count()).toBe(0);
    expect(await page.textContent(ins.error)).toBe("No objects to insert.");
    await page.selectOption(ins.mode, "object");
    expect(await page.locator(ins.error).count()).toBe(0);
  });

  it("cannot be used in schema mode", async () => {
    const page = await openInsert();
    await page.selectOption(ins.mode, "schema");
    expect(await page.isDisabled(ins.file)).toBe(true);
    expect(await page.isVisible(".insert-toolbar .file-input")).toBe(true);
  });
});
