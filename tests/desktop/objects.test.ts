// The Objects tab in the real program's window against the Weaviate double: browse a class, search it
// by keyword, edit an object and delete one, as a user does with real clicks and typing.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { command } from "./support/webdriver";

// Listed in id order, and told apart by their first eight characters.
const ids = ["0a000000-0000-4000-8000-000000000001", "0b000000-0000-4000-8000-000000000002", "0c000000-0000-4000-8000-000000000003"];
const SEED = {
  classes: [
    {
      class: "Note",
      vectorizer: "none",
      properties: [
        { name: "text", dataType: ["text"] },
        { name: "priority", dataType: ["int"] },
      ],
    },
  ],
  objects: [
    { class: "Note", id: ids[0], properties: { text: "Buy milk and bread", priority: 1 } },
    { class: "Note", id: ids[1], properties: { text: "Call the plumber", priority: 2 } },
    { class: "Note", id: ids[2], properties: { text: "Milk the goats", priority: 3 } },
  ],
};

interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string | null;
}

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

describe("the Objects tab in the desktop window", () => {
  let double: RunningDouble;
  let desktop: Desktop;
  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, seed: SEED, profile: "1.28" });
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
  });

  // The element a script returns, as a WebDriver element id.
  async function element(script: string, ...args: unknown[]): Promise<string> {
    const found = await desktop.session.execute<Record<string, string> | null>(script, ...args);
    if (!found) throw new Error(`no element for: ${script}`);
    return Object.values(found)[0];
  }

  async function clickButton(scopeCss: string, label: string, index = 0): Promise<void> {
    const id = await element(
      "const scope = document.querySelectorAll(arguments[0])[arguments[2]];" +
        " return scope ? [...scope.querySelectorAll('button')].find((button) => button.textContent === arguments[1]) || null : null",
      scopeCss,
      label,
      index,
    );
    await desktop.session.click(id);
  }

  // Real input: the element is cleared, then the text is typed into it.
  async function typeInto(elementId: string, text: string): Promise<void> {
    const { session } = desktop;
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${elementId}/clear`, {});
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${elementId}/value`, { text });
  }

  const idle = "return document.querySelector('.search-run-btn')?.textContent === 'Search'";

  function cardTexts(): Promise<{ label: string; body: string }[]> {
    return desktop.session.execute(
      "return [...document.querySelectorAll('.json-list > .object-card')].map((card) => ({" +
        " label: card.querySelector('.object-id').textContent," +
        " body: card.querySelector('pre') ? card.querySelector('pre').textContent : '' }))",
    );
  }

  async function pageRequests(method: string): Promise<LoggedRequest[]> {
    const log = (await (await fetch(double.url + "/__double/requests", { signal: AbortSignal.timeout(10_000) })).json()) as LoggedRequest[];
    return log.filter((request) => request.method === method && request.headers.origin === "korvane://localhost");
  }

  async function storedNotes(): Promise<{ id: string; properties: Record<string, unknown> }[]> {
    const response = await fetch(double.url + "/v1/objects?class=Note&limit=10", { signal: AbortSignal.timeout(10_000) });
    return ((await response.json()) as { objects: { id: string; properties: Record<string, unknown> }[] }).objects;
  }

  it("browses the class and counts it when the Objects tab is opened", async () => {
    const { session } = desktop;
    await typeInto(await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    await clickButton(".tabs", "objects");
    // The listing, then the class's count that the page asks for after it.
    await session.waitFor(
      idle + " && document.querySelectorAll('.json-list > .object-card').length === 3 && document.querySelector('.object-count')?.textContent === '3 objects'",
    );

    const stored = await storedNotes();
    expect(await cardTexts()).toStrictEqual(
      stored.map((object) => ({ label: object.id.slice(0, 8) + "…", body: JSON.stringify(object, null, 2) })),
    );
    expect((await pageRequests("GET")).map((request) => request.path)).toContain("/v1/objects?class=Note&limit=10");
  });

  it("searches by keyword and shows the results by their ids, with edit and delete", async () => {
    const { session } = desktop;
    await session.click(await element("return [...document.querySelectorAll('.search-mode-chip')].find((chip) => chip.textContent === 'Keyword')"));
    await session.waitFor("return !!document.querySelector('.search-text-input')");
    await typeInto(await session.find(".search-text-input"), "milk");
    await clickButton(".search-controls-row", "Search");
    await session.waitFor(idle + " && !!document.querySelector('.json-list > .object-card pre')?.textContent.includes('\"_additional\"')");

    const cards = await cardTexts();
    const results = cards.map((card) => JSON.parse(card.body) as { text: string; _additional: { id: string } });
    expect(results.map((result) => result._additional.id).sort()).toStrictEqual([ids[0], ids[2]]);
    expect(cards.map((card) => card.label)).toStrictEqual(results.map((result) => result._additional.id.slice(0, 8) + "…"));
    expect(results.every((result) => /milk/i.test(result.text))).toBe(true);
    // Find similar, Edit and Delete on each of the two cards.
    expect(await session.execute("return document.querySelectorAll('.json-list button:enabled').length")).toBe(6);

    // The one search: the other POST is the count the Browse listing asked for.
    const [count, post, ...more] = await pageRequests("POST");
    expect(JSON.parse(count.body!)).toStrictEqual({ query: "{ Aggregate { Note { meta { count } } } }" });
    expect(more).toStrictEqual([]);
    expect(post.headers["content-type"]).toBe("application/json");
    expect((JSON.parse(post.body!) as { query: string }).query).toBe(
      ["{", "  Get {", '    Note(bm25: {query: "milk"}, limit: 10) {', "      text", "      priority", "      _additional { id distance }", "    }", "  }", "}"].join(
        "\n",
      ),
    );
  });

  it("edits an object in place and saves the merged properties", async () => {
    const { session } = desktop;
    await session.click(await element("return [...document.querySelectorAll('.search-mode-chip')].find((chip) => chip.textContent === 'Browse')"));
    await clickButton(".search-controls-row", "Search");
    await session.waitFor(
      idle + " && document.querySelectorAll('.json-list > .object-card').length === 3 && document.querySelector('.json-list > .object-card .object-id')?.textContent === '0a000000…'",
    );

    await clickButton(".json-list > .object-card", "Edit", 0);
    const editor = await session.find(".object-card textarea.object-edit-textarea");
    const startText = await session.execute<string>("return document.querySelector('.object-edit-textarea').value");
    expect(JSON.parse(startText)).toStrictEqual(SEED.objects[0].properties);
    expect(startText).toContain('\n  "text": "Buy milk and bread"');
    await typeInto(editor, '{"text": "Buy oat milk"}');
    await clickButton(".json-list > .object-card", "Save", 0);
    await session.waitFor("return !document.querySelector('.object-edit-textarea') && !!document.querySelector('.object-card pre')");

    const merged = { ...SEED.objects[0], properties: { text: "Buy oat milk", priority: 1 } };
    const [first] = await cardTexts();
    expect(JSON.parse(first.body)).toMatchObject(merged);
    const [patch] = await pageRequests("PATCH");
    expect(patch.path).toBe(`/v1/objects/Note/${ids[0]}`);
    expect(patch.body).toBe('{"properties":{"text":"Buy oat milk"}}');
    expect((await storedNotes())[0].properties).toStrictEqual(merged.properties);
  });

  it("deletes an object after confirmation", async () => {
    const { session } = desktop;
    await clickButton(".json-list > .object-card", "Delete", 1);
    expect(await pageRequests("DELETE")).toStrictEqual([]);
    await clickButton(".json-list > .object-card", "Confirm delete", 1);
    await session.waitFor("return document.querySelectorAll('.json-list > .object-card').length === 2");

    expect((await cardTexts()).map((card) => card.label)).toStrictEqual([ids[0], ids[2]].map((id) => id.slice(0, 8) + "…"));
    const [request] = await pageRequests("DELETE");
    expect(request.path).toBe(`/v1/objects/Note/${ids[1]}`);
    expect(request.headers["content-type"]).toBeUndefined();
    expect((await storedNotes()).map((object) => object.id)).toStrictEqual([ids[0], ids[2]]);
    expect(await session.execute("return document.querySelectorAll('.search-panel > .error-message').length")).toBe(0);
  });
});
