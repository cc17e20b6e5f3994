// The Objects tab in Chromium against the Weaviate double: browsing, the three searches, editing
// and deleting objects, and how every failure ends (its message, and no button left busy).
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import type { DoubleFault, LoggedRequest } from "./support/double";
import { chooseClass, holdRequests, sel, tab } from "./support/workbench";
import {
  activeMode,
  button,
  card,
  cardLabels,
  chooseMode,
  objectsSel as obj,
  openObjectsTab,
  settleAfter,
  shownObjects,
  waitForObjectsIdle,
} from "./support/objectsTab";

const rig = useWorkbenchRig({ profile: "1.28" });

interface ListedObject {
  id: string;
  class: string;
  properties: Record<string, unknown>;
  lastUpdateTimeUnix: number;
}

// The test's own look at the database; its requests are left out of what the page is said to send.
const PROBE = "x-objects-test-probe";

async function listFromDouble(className: string, limit: number): Promise<ListedObject[]> {
  const url = `${rig.doubleUrl}/v1/objects?class=${className}&limit=${limit}`;
  const response = await fetch(url, { headers: { [PROBE]: "1" }, signal: AbortSignal.timeout(10_000) });
  return ((await response.json()) as { objects: ListedObject[] }).objects;
}

const pretty = (value: unknown) => JSON.stringify(value, null, 2);

async function requestsTo(method: string, pathPrefix: string): Promise<LoggedRequest[]> {
  return (await rig.double.requests()).filter(
    (r) => r.method === method && r.path.startsWith(pathPrefix) && r.headers[PROBE] === undefined,
  );
}

async function graphqlQueries(): Promise<string[]> {
  // Without the count each listing asks for.
  return (await requestsTo("POST", "/v1/graphql"))
    .map((r) => (JSON.parse(r.body!) as { query: string }).query)
    .filter((query) => !query.startsWith("{ Aggregate"));
}

// Does what starts a listing or a search, and waits until the page has sent it and is idle again.
function settle(page: Page, method: "GET" | "POST", trigger: () => Promise<unknown>): Promise<void> {
  return settleAfter(page, method, method === "GET" ? "/v1/objects" : "/v1/graphql", trigger);
}

const clickSearch = (page: Page, method: "GET" | "POST") => settle(page, method, () => page.click(obj.search));

// Waits for the count the listing is followed by, so that a fault or hold scripted next meets the
// test's own request and not the count's. A class without properties has no GraphQL type to count.
async function openObjects(className: string): Promise<Page> {
  const page = await openObjectsTab(rig, className);
  if (className !== "Draft") await page.locator(".object-count").waitFor();
  return page;
}


// The message Chromium's JSON parser gives for a text.
async function parserMessage(page: Page, text: string): Promise<string> {
  return page.evaluate((source) => {
    try {
      JSON.parse(source);
      return "";
    } catch (error) {
      return (error as Error).message;
    }
  }, text);
}

describe("browsing", () => {
  it("lists the current class through REST at every limit, with the full JSON and id labels", async () => {
    const page = await openObjects("Article");
    for (const limit of [10, 5, 25, 50, 100]) {
      if (limit !== 10) {
        await page.selectOption(obj.limit, String(limit));
        await clickSearch(page, "GET");
      }
      const expected = await listFromDouble("Article", limit);
      expect(await cardLabels(page)).toStrictEqual(expected.map((o) => o.id.slice(0, 8) + "…"));
      expect(await page.locator(`${obj.cards} .object-id`).evaluateAll((els) => els.map((el) => el.getAttribute("title")))).toStrictEqual(
        expected.map((o) => o.id),
      );
      expect(await page.locator(`${obj.cards} pre.object-pre`).allTextContents()).toStrictEqual(expected.map(pretty));
    }
    const listings = await requestsTo("GET", "/v1/objects");
    expect(listings.map((r) => r.path)).toStrictEqual(
      [10, 5, 25, 50, 100].map((limit) => `/v1/objects?class=Article&limit=${limit}`),
    );
    expect(listings.every((r) => r.body === null && r.headers["authorization"] === undefined)).toBe(true);
    expect(await page.locator(obj.note).count()).toBe(0);
    expect(await page.locator(obj.query).count()).toBe(0);
    expect(await page.locator(obj.certainty).count()).toBe(0);
    // Listed objects carry an id: both actions are offered.
    expect(await button(card(page, 0), "Edit").isEnabled()).toBe(true);
    expect(await button(card(page, 0), "Delete").isEnabled()).toBe(true);
  });

  it("shows the browse note for an empty class, and Clear empties the list and its error", async () => {
    const page = await openObjects("Draft");
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.textContent(obj.note)).toBe("Click Search to browse objects.");
    expect(await page.locator(obj.clear).count()).toBe(0);

    // Choosing a class on the open Objects tab lists it.
    await settle(page, "GET", () => chooseClass(page, "Note"));
    expect(await page.locator(obj.cards).count()).toBe(5);
    await rig.double.fault({ method: "DELETE", path: "/v1/objects", status: 500, reason: "Internal Server Error" });
    await button(card(page, 0), "Delete").click();
    await button(card(page, 0), "Confirm delete").click();
    await page.locator(obj.error).waitFor();
    await page.click(obj.clear);
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.locator(obj.error).count()).toBe(0);
    expect(await page.locator(obj.clear).count()).toBe(0);
  });

  it("keeps the old cards while a listing is in flight", async () => {
    const page = await openObjects("Article");
    const before = await cardLabels(page);
    const hold = await holdRequests(page, rig.doubleUrl, "GET", "/v1/objects");
    await page.selectOption(obj.limit, "5");
    await page.click(obj.search);
    await hold.held;
    expect(await page.textContent(obj.search)).toBe("…");
    expect(await page.isDisabled(obj.search)).toBe(true);
    expect(await cardLabels(page)).toStrictEqual(before);
    hold.release();
    await waitForObjectsIdle(page);
    expect(await cardLabels(page)).toStrictEqual(before.slice(0, 5));
  });

  it("lists through REST on a click of the Objects tab also while a search mode is chosen", async () => {
    const page = await openObjects("Article");
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "robot");
    await clickSearch(page, "POST");
    expect(await shownObjects(page)).toStrictEqual([expect.objectContaining({ _additional: expect.anything() })]);
    await settle(page, "GET", () => tab(page, "objects").click());
    expect(await activeMode(page)).toBe("Keyword");
    // REST records again: they carry their class and properties, and no _additional.
    const listed = await shownObjects(page);
    expect(listed).toHaveLength(10);
    expect(listed.every((o) => typeof o === "object" && o !== null && "class" in o && !("_additional" in o))).toBe(true);
    expect((await requestsTo("GET", "/v1/objects")).length).toBe(2);
  });
});

describe("searching", () => {
  const modes = [
    ["Keyword", "Keyword query…", 'bm25: {query: "robots AI"}'],
    ["Hybrid", "Hybrid query…", 'hybrid: {query: "robots AI", alpha: 0.5}'],
    ["Semantic", "e.g. movies about robots and AI", 'nearText: {concepts: ["robots AI"], certainty: 0.7}'],
  ] as const;

  it.each(modes)("%s search sends its Get query and lists the results with _additional", async (mode, placeholder, argument) => {
    const page = await openObjects("Article");
    await chooseMode(page, mode);
    expect(await activeMode(page)).toBe(mode);
    expect(await page.getAttribute(obj.query, "placeholder")).toBe(placeholder);
    // Hybrid weighs with its alpha instead of the certainty it does not use.
    expect(await page.locator(obj.certainty).count()).toBe(mode === "Semantic" ? 1 : 0);
    expect(await page.locator("select.alpha-select").count()).toBe(mode === "Hybrid" ? 1 : 0);
    await page.fill(obj.query, "robots AI");
    await clickSearch(page, "POST");

    // Article's references (author) are not selected; the first eight value properties are.
    const query = [
      "{",
      "  Get {",
      `    Article(${argument}, limit: 10) {`,
      ...["title", "body", "wordCount", "published", "createdAt", "tags"].map((name) => "      " + name),
      "      _additional { id distance }",
      "    }",
      "  }",
      "}",
    ].join("\n");
    expect(await graphqlQueries()).toStrictEqual([query]);
    const [request] = await requestsTo("POST", "/v1/graphql");
    expect(request.headers["content-type"]).toBe("application/json");

    const shown = (await page.locator(`${obj.cards} pre.object-pre`).allTextContents()).map((text) => JSON.parse(text));
    expect(shown.length).toBeGreaterThan(0);
    for (const result of shown) {
      expect(result._additional.id).toMatch(/^[0-9a-f-]{36}$/);
      expect(result).not.toHaveProperty("id");
      expect(result).not.toHaveProperty("author");
    }
    expect(shown[0].title).toMatch(/robot/i);
    // The cards are labelled by the id under _additional, and offer Edit and Delete as listed ones do.
    const ids = shown.map((result) => result._additional.id as string);
    expect(await cardLabels(page)).toStrictEqual(ids.map((id) => id.slice(0, 8) + "…"));
    expect(await page.locator(`${obj.cards} .object-id`).evaluateAll((els) => els.map((el) => el.getAttribute("title")))).toStrictEqual(ids);
    expect(await page.locator(`${obj.cards} button.obj-btn-edit:enabled`).count()).toBe(ids.length);
    expect(await page.locator(`${obj.cards} button.obj-btn-danger-outline:enabled`).count()).toBe(ids.length);
  });

  it("shows the certainty with two decimals and writes it shortest; limit 100 reaches the query", async () => {
    const page = await openObjects("Article");
    await chooseMode(page, "Semantic");
    expect(await page.locator(`${obj.certainty} option`).allTextContents()).toStrictEqual([
      "0.50", "0.60", "0.65", "0.70", "0.75", "0.80", "0.90",
    ]);
    expect(await page.$eval(obj.certainty, (el: HTMLSelectElement) => el.selectedOptions[0].textContent)).toBe("0.70");
    await page.selectOption(obj.certainty, { label: "0.65" });
    await page.selectOption(obj.limit, "100");
    await page.fill(obj.query, 'say "hi" \\o/');
    await clickSearch(page, "POST");
    const [query] = await graphqlQueries();
    expect(query.split("\n")[2]).toBe('    Article(nearText: {concepts: ["say \\"hi\\" \\\\o/"], certainty: 0.65}, limit: 100) {');
  });

  it("selects only the first eight of Product's text properties", async () => {
    const page = await openObjects("Product");
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "chair");
    await clickSearch(page, "POST");
    const [query] = await graphqlQueries();
    expect(query.split("\n").slice(3, 12)).toStrictEqual(
      ["name", "description", "brand", "category", "color", "material", "size", "sku", "_additional { id distance }"].map(
        (line) => "      " + line,
      ),
    );
  });

  it("empties the list at once while a search is in flight and shows no empty note", async () => {
    const page = await openObjects("Article");
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "robot");
    const hold = await holdRequests(page, rig.doubleUrl, "POST", "/v1/graphql");
    await page.click(obj.search);
    await hold.held;
    expect(await page.textContent(obj.search)).toBe("…");
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.locator(obj.note).count()).toBe(0);
    hold.release();
    await waitForObjectsIdle(page);
    expect(await page.locator(obj.cards).count()).toBeGreaterThan(0);
  });

  it("disables Search for a text of blanks, but Enter still searches with the text as typed", async () => {
    const page = await openObjects("Article");
    await chooseMode(page, "Keyword");
    expect(await page.isDisabled(obj.search)).toBe(true);
    await page.fill(obj.query, "   ");
    expect(await page.isDisabled(obj.search)).toBe(true);
    await settle(page, "POST", () => page.press(obj.query, "Enter"));
    const [query] = await graphqlQueries();
    expect(query).toContain('Article(bm25: {query: "   "}, limit: 10)');
    expect(await page.isDisabled(obj.search)).toBe(true);
    expect(await page.textContent(obj.search)).toBe("Search");
  });

  it("disables the vector chips for a class without a vectorizer and falls back to browsing", async () => {
    const page = await openObjects("Article");
    await chooseMode(page, "Semantic");
    // The first frame drawn after the click already shows the fallback.
    const firstFrameMode = await page.evaluate(({ chips, classButtons }) => {
      const noteButton = [...document.querySelectorAll<HTMLElement>(classButtons)].find(
        (el) => el.querySelector(".class-meta strong")?.textContent === "Note",
      )!;
      noteButton.click();
      return new Promise<string>((resolve) =>
        requestAnimationFrame(() => resolve(document.querySelector(`${chips}.active`)?.textContent ?? "")),
      );
    }, { chips: obj.chips, classButtons: sel.classButtons });
    expect(firstFrameMode).toBe("Browse");
    expect(await activeMode(page)).toBe("Browse");
    expect(await page.locator(obj.query).count()).toBe(0);
    const chips = await page.locator(obj.chips).evaluateAll((els) =>
      els.map((el) => ({
        text: el.textContent,
        disabled: el.classList.contains("disabled"),
        radio: (el.querySelector("input") as HTMLInputElement).disabled,
        title: el.getAttribute("title"),
      })),
    );
    expect(chips).toStrictEqual([
      { text: "Browse", disabled: false, radio: false, title: null },
      { text: "Semantic", disabled: true, radio: true, title: "Semantic search requires a vectorizer. This class uses none." },
      { text: "Hybrid", disabled: true, radio: true, title: "Hybrid search requires a vectorizer. This class uses none." },
      { text: "Keyword", disabled: false, radio: false, title: null },
      // Its objects have vectors of their own.
      { text: "Vector", disabled: false, radio: false, title: null },
    ]);
    // The Article cards went with the class; the open Objects tab lists Note.
    await page.locator(obj.cards).first().waitFor();
    expect(new Set((await shownObjects(page)).map((object) => (object as ListedObject).class))).toStrictEqual(new Set(["Note"]));
    await chooseMode(page, "Keyword");
    expect(await activeMode(page)).toBe("Keyword");
  });

  it("shows a GraphQL errors member as compact JSON and an empty list", async () => {
    const page = await openObjects("Note");
    const errors = [{ locations: [{ column: 14, line: 1 }], message: "explorer: list class: search: boom", path: ["Get", "Note"] }];
    await rig.double.answerJson("/v1/graphql", { data: { Get: { Note: null } }, errors }, { method: "POST" });
    await chooseMode(page, "Keyword");
    await page.fill(obj.query, "milk");
    await clickSearch(page, "POST");
    expect(await page.textContent(obj.error)).toBe(JSON.stringify(errors));
    expect(await page.locator(obj.cards).count()).toBe(0);
    // No hint how to start a search stands under its failure.
    expect(await page.locator(obj.note).count()).toBe(0);
  });
});

describe("failures of listing and search", () => {
  const failures: [string, Omit<DoubleFault, "path" | "method">, (page: Page) => Promise<string>][] = [
    ["a status outside 200-299", { status: 503, reason: "Service Unavailable" }, async () => "Weaviate returned 503 Service Unavailable"],
    // Chromium sends a request again, once, when a reused connection closes before any answer.
    ["a dropped connection", { drop: "before-head", times: 2 }, async () => "Failed to fetch"],
    ["a body that is not JSON", { status: 200, contentType: "application/json", body: "<html>" }, (page) => parserMessage(page, "<html>")],
  ];

  it.each(failures)("a listing that meets %s empties the list and shows the message", async (_, fault, message) => {
    const page = await openObjects("Article");
    expect(await page.locator(obj.cards).count()).toBe(10);
    await rig.double.fault({ ...fault, method: "GET", path: "/v1/objects" });
    await clickSearch(page, "GET");
    expect(await page.textContent(obj.error)).toBe(await message(page));
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.isEnabled(obj.search)).toBe(true);
    await rig.double.clearFaults();
    // The next listing empties the message.
    await clickSearch(page, "GET");
    expect(await page.locator(obj.error).count()).toBe(0);
    expect(await page.locator(obj.cards).count()).toBe(10);
  });

  it.each(failures)("a search that meets %s shows the message and an empty list", async (_, fault, message) => {
    const page = await openObjects("Article");
    await rig.double.fault({ ...fault, method: "POST", path: "/v1/graphql" });
    await chooseMode(page, "Hybrid");
    await page.fill(obj.query, "robot");
    await clickSearch(page, "POST");
    expect(await page.textContent(obj.error)).toBe(await message(page));
    expect(await page.locator(obj.cards).count()).toBe(0);
    expect(await page.isEnabled(obj.search)).toBe(true);
  });
});

describe("editing", () => {
  it("patches only what the editor holds and merges it into the card", async () => {
    const page = await openObjects("Note");
    const [first] = await listFromDouble("Note", 10);
    await button(card(page, 0), "Edit").click();
    const editor = card(page, 0).locator("textarea.object-edit-textarea");
    expect(await editor.inputValue()).toBe(pretty(first.properties));
    expect(await card(page, 0).locator("pre").count()).toBe(0);
    expect(await button(card(page, 0), "Cancel").getAttribute("class")).toBe("obj-btn secondary");

    await editor.fill('{ "text": "Changed" }');
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator("pre.object-pre").waitFor();

    const [patch] = await requestsTo("PATCH", "/v1/objects");
    expect(patch.path).toBe(`/v1/objects/Note/${first.id}`);
    expect(patch.headers["content-type"]).toBe("application/json");
    expect(patch.body).toBe('{"properties":{"text":"Changed"}}');
    const merged = { ...first.properties, text: "Changed" };
    // The database holds the merge, and the card shows the object as it now is (read again).
    expect((await listFromDouble("Note", 10))[0].properties).toStrictEqual(merged);
    const shown = JSON.parse((await card(page, 0).locator("pre").textContent())!) as ListedObject & { lastUpdateTimeUnix: number };
    expect(shown.properties).toStrictEqual(merged);
    expect(shown.lastUpdateTimeUnix).toBeGreaterThan(first.lastUpdateTimeUnix);
    expect(await button(card(page, 0), "Edit").isEnabled()).toBe(true);
  });

  it("shows the parser's message for text that is not JSON and sends nothing", async () => {
    const page = await openObjects("Note");
    await button(card(page, 0), "Edit").click();
    const editor = card(page, 0).locator("textarea");
    await editor.fill("{ nope");
    await button(card(page, 0), "Save").click();
    const message = card(page, 0).locator(".object-edit-body > p.error-message");
    expect(await message.textContent()).toBe(await parserMessage(page, "{ nope"));
    expect(await editor.inputValue()).toBe("{ nope");
    expect(await button(card(page, 0), "Save").isEnabled()).toBe(true);
    expect(await requestsTo("PATCH", "/v1/objects")).toStrictEqual([]);
  });

  it("keeps the editor and its text when the save fails, with the status line above it", async () => {
    const page = await openObjects("Note");
    const before = await page.locator(`${obj.cards} pre`).allTextContents();
    await rig.double.fault({ method: "PATCH", path: "/v1/objects", status: 422, reason: "Unprocessable Entity", body: '{"error":[{"message":"secret"}]}' });
    await button(card(page, 1), "Edit").click();
    await card(page, 1).locator("textarea").fill('{"priority": 1}');
    await button(card(page, 1), "Save").click();
    await card(page, 1).locator(".error-message").waitFor();
    expect(await card(page, 1).locator(".error-message").textContent()).toBe("Weaviate returned 422 Unprocessable Entity");
    expect(await card(page, 1).locator("textarea").inputValue()).toBe('{"priority": 1}');
    expect(await button(card(page, 1), "Save").isEnabled()).toBe(true);
    // Cancel leaves the card as it was; the other cards never changed.
    await button(card(page, 1), "Cancel").click();
    expect(await page.locator(`${obj.cards} pre`).allTextContents()).toStrictEqual(before);
  });

  it("lets Cancel close the editor during a save in flight; the save still lands in the list", async () => {
    const page = await openObjects("Note");
    const [first] = await listFromDouble("Note", 10);
    const hold = await holdRequests(page, rig.doubleUrl, "PATCH", "/v1/objects");
    await button(card(page, 0), "Edit").click();
    await card(page, 0).locator("textarea").fill('{"pinned": true}');
    await button(card(page, 0), "Save").click();
    await hold.held;
    expect(await button(card(page, 0), "Saving…").isDisabled()).toBe(true);
    await button(card(page, 0), "Cancel").click();
    expect(await card(page, 0).locator("pre").textContent()).toBe(pretty(first));
    // Another card's editor opens meanwhile and keeps its text when the first save ends.
    await button(card(page, 2), "Edit").click();
    await card(page, 2).locator("textarea").fill('{"text": "mine"}');
    expect(await button(card(page, 2), "Saving…").isDisabled()).toBe(true);
    hold.release();
    await button(card(page, 2), "Save").waitFor();
    expect((JSON.parse((await card(page, 0).locator("pre").textContent())!) as ListedObject).properties).toStrictEqual({ ...first.properties, pinned: true });
    expect(await card(page, 2).locator("textarea").inputValue()).toBe('{"text": "mine"}');
    expect(await button(card(page, 2), "Save").isEnabled()).toBe(true);
  });
});

describe("deleting", () => {
  it("asks first, then deletes without a body or content type and drops the card", async () => {
    const page = await openObjects("Note");
    const listed = await listFromDouble("Note", 10);
    await button(card(page, 1), "Delete").click();
    expect(await card(page, 1).locator(".object-actions button").allTextContents()).toStrictEqual(["Confirm delete", "Cancel"]);
    expect(await requestsTo("DELETE", "/v1/objects")).toStrictEqual([]);
    // Edit on another card ends the confirmation.
    await button(card(page, 0), "Edit").click();
    expect(await card(page, 1).locator(".object-actions button").allTextContents()).toStrictEqual(["Find similar", "Edit", "Delete"]);
    await button(card(page, 1), "Delete").click();
    expect(await card(page, 0).locator("textarea").count()).toBe(0);

    await button(card(page, 1), "Confirm delete").click();
    await page.locator(obj.cards).nth(listed.length - 1).waitFor({ state: "detached" });
    const [request] = await requestsTo("DELETE", "/v1/objects");
    expect(request.path).toBe(`/v1/objects/Note/${listed[1].id}`);
    expect(request.body).toBeNull();
    expect(request.headers["content-type"]).toBeUndefined();
    expect(await cardLabels(page)).toStrictEqual(listed.filter((_, i) => i !== 1).map((o) => o.id.slice(0, 8) + "…"));
    expect((await listFromDouble("Note", 10)).map((o) => o.id)).toStrictEqual(listed.filter((_, i) => i !== 1).map((o) => o.id));
  });

  it.each([
    ["a status outside 200-299", { status: 500, reason: "Internal Server Error" }, "Weaviate returned 500 Internal Server Error"],
    ["a dropped connection", { drop: "before-head" as const, times: 2 }, "Failed to fetch"],
  ])("after %s keeps the card in confirm state with the message above the list", async (_, fault, message) => {
    const page = await openObjects("Note");
    const before = await cardLabels(page);
    await rig.double.fault({ ...fault, method: "DELETE", path: "/v1/objects" });
    await button(card(page, 0), "Delete").click();
    await button(card(page, 0), "Confirm delete").click();
    await page.locator(obj.error).waitFor();
    expect(await page.textContent(obj.error)).toBe(message);
    expect(await button(card(page, 0), "Confirm delete").isEnabled()).toBe(true);
    expect(await cardLabels(page)).toStrictEqual(before);
    await rig.double.clearFaults();
    // A later successful delete leaves the message in place.
    await button(card(page, 0), "Confirm delete").click();
    await page.locator(obj.cards).nth(before.length - 1).waitFor({ state: "detached" });
    expect(await page.textContent(obj.error)).toBe(message);
  });

  it("shows '…' on Confirm delete while the delete is in flight", async () => {
    const page = await openObjects("Note");
    const hold = await holdRequests(page, rig.doubleUrl, "DELETE", "/v1/objects");
    await button(card(page, 0), "Delete").click();
    await button(card(page, 0), "Confirm delete").click();
    await hold.held;
    expect(await button(card(page, 0), "…").isDisabled()).toBe(true);
    hold.release();
    await page.locator(obj.cards).nth(4).waitFor({ state: "detached" });
    expect(await page.locator(obj.cards).count()).toBe(4);
  });
});
