// The GraphQL console in Chromium against the Weaviate double: the prefilled editor, running a query,
// and how every kind of answer shows in the result section.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { chooseClass, holdRequests, openConnected, tab } from "./support/workbench";

// Article has six properties (the editor lists the first five); Empty has none.
const SEED = {
  classes: [
    {
      class: "Article",
      vectorizer: "none",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "body", dataType: ["text"] },
        { name: "wordCount", dataType: ["int"] },
        { name: "published", dataType: ["boolean"] },
        { name: "createdAt", dataType: ["date"] },
        { name: "tags", dataType: ["text[]"] },
      ],
    },
    { class: "Empty", vectorizer: "none" },
  ],
  objects: [
    {
      class: "Article",
      id: "00000000-0000-4000-8000-000000000001",
      properties: { title: "First", body: "One", wordCount: 1, published: true, createdAt: "2024-01-02T03:04:05Z", tags: ["a"] },
    },
    {
      class: "Article",
      id: "00000000-0000-4000-8000-000000000002",
      properties: { title: "Second", body: "Two", wordCount: 2, published: false, createdAt: "2024-02-03T04:05:06Z", tags: [] },
    },
  ],
};

const ARTICLE_QUERY = [
  "{",
  "  Get {",
  "    Article(limit: 5) {",
  "      title",
  "      body",
  "      wordCount",
  "      published",
  "      createdAt",
  "      _additional {",
  "        id",
  "        distance",
  "      }",
  "    }",
  "  }",
  "}",
].join("\n");

const EMPTY_QUERY = [
  "{",
  "  Get {",
  "    Empty(limit: 5) {",
  "      _additional { id }",
  "      _additional {",
  "        id",
  "        distance",
  "      }",
  "    }",
  "  }",
  "}",
].join("\n");

const PLACEHOLDER = "Run a query to see results.";

const gql = {
  editor: ".query-grid textarea",
  run: ".query-grid .panel-title button",
  result: ".query-grid pre",
  error: ".query-grid .error-message",
  resultSection: ".query-grid > section:nth-child(2)",
};

const rig = useWorkbenchRig({ seed: SEED, profile: "1.28" });

async function openConsole(): Promise<Page> {
  const page = await openConnected(rig);
  await tab(page, "graphql").click();
  await page.locator(gql.editor).waitFor();
  return page;
}

// Presses Run and waits until the run has ended (the button is back to "Run query").
async function runQuery(page: Page): Promise<void> {
  await Promise.all([
    page.waitForRequest((request) => request.method() === "POST" && new URL(request.url()).pathname === "/v1/graphql"),
    page.click(gql.run),
  ]);
  await page.locator(`${gql.run}:not([disabled])`, { hasText: /^Run query$/ }).waitFor();
}

// What the double answers for a query when asked directly (marked, to tell it from the page's requests).
async function askDouble(query: string): Promise<unknown> {
  const response = await fetch(rig.doubleUrl + "/v1/graphql", {
    method: "POST",
    headers: { "content-type": "application/json", "x-test-probe": "1" },
    body: JSON.stringify({ query }),
    signal: AbortSignal.timeout(10_000),
  });
  return response.json();
}

async function graphqlPosts(): Promise<{ headers: Record<string, string>; body: string | null }[]> {
  return (await rig.double.requests()).filter(
    (request) => request.method === "POST" && request.path === "/v1/graphql" && request.headers["x-test-probe"] === undefined,
  );
}


describe("the editor", () => {
  it("opens with the default query of the first class: its first five properties, the rest left out", async () => {
    const page = await openConsole();
    expect(await page.locator(".query-grid h2").allTextContents()).toStrictEqual(["GraphQL Query", "Result"]);
    expect(await page.inputValue(gql.editor)).toBe(ARTICLE_QUERY);
    expect(await page.getAttribute(gql.editor, "placeholder")).toBeNull();
    expect(await page.textContent(gql.run)).toBe("Run query");
    expect(await page.isEnabled(gql.run)).toBe(true);
    expect(await page.textContent(gql.result)).toBe(PLACEHOLDER);
    expect(await page.locator(gql.error).count()).toBe(0);
  });

  it("holds both _additional selections, the short one first, for a class without properties", async () => {
    const page = await openConsole();
    await chooseClass(page, "Empty");
    expect(await page.inputValue(gql.editor)).toBe(EMPTY_QUERY);
  });

  it("keeps an edited query and its result across tab switches, and drops both when another class is chosen", async () => {
    const page = await openConsole();
    const edited = "{ Get { Article { title } } }";
    await page.fill(gql.editor, edited);
    await runQuery(page);
    const shown = await page.textContent(gql.result);
    expect(shown).toContain('"title": "First"');

    await tab(page, "schema").click();
    await tab(page, "graphql").click();
    expect(await page.inputValue(gql.editor)).toBe(edited);
    expect(await page.textContent(gql.result)).toBe(shown);

    await chooseClass(page, "Empty");
    expect(await page.inputValue(gql.editor)).toBe(EMPTY_QUERY);
    expect(await page.textContent(gql.result)).toBe(PLACEHOLDER);
    await chooseClass(page, "Article");
    expect(await page.inputValue(gql.editor)).toBe(ARTICLE_QUERY);
  });
});

describe("running a query", () => {
  it("sends the default query unchanged and shows the answer pretty-printed", async () => {
    const page = await openConsole();
    await runQuery(page);

    const [post, ...more] = await graphqlPosts();
    expect(more).toHaveLength(0);
    expect(post.body).toBe(JSON.stringify({ query: ARTICLE_QUERY }));
    expect(post.headers["content-type"]).toBe("application/json");
    expect(post.headers.authorization).toBeUndefined();

    const answer = (await askDouble(ARTICLE_QUERY)) as { data: { Get: { Article: unknown[] } } };
    expect(answer.data.Get.Article).toHaveLength(2);
    expect(await page.textContent(gql.result)).toBe(JSON.stringify(answer, null, 2));
    expect(await page.locator(gql.error).count()).toBe(0);
  });

  it("shows an answer with GraphQL errors and status 200 as the result, with no error paragraph", async () => {
    const page = await openConsole();
    await chooseClass(page, "Empty");
    // The double, like Weaviate, leaves a class without properties out of its GraphQL schema.
    await runQuery(page);
    const answer = (await askDouble(EMPTY_QUERY)) as { errors?: { message: string }[] };
    expect(answer.errors?.[0].message).toContain('"Empty"');
    expect(await page.textContent(gql.result)).toBe(JSON.stringify(answer, null, 2));
    expect(await page.locator(gql.error).count()).toBe(0);
    expect(await page.inputValue(gql.editor)).toBe(EMPTY_QUERY);
  });

  it("sends the text with its blanks and line feeds as typed, and an empty editor as the empty query", async () => {
    const page = await openConsole();
    const padded = "\n  { Get { Article(limit: 1) { title } } }  \n";
    await page.fill(gql.editor, padded);
    await runQuery(page);
    expect(await page.textContent(gql.result)).toBe(JSON.stringify(await askDouble(padded), null, 2));

    await rig.double.clearRequests();
    await page.fill(gql.editor, "");
    await runQuery(page);
    expect((await graphqlPosts()).map((post) => post.body)).toStrictEqual(['{"query":""}']);
    // The database refuses an empty query with 422.
    expect(await page.textContent(gql.error)).toBe("Weaviate returned 422 Unprocessable Entity");
    expect(await page.textContent(gql.result)).toBe(PLACEHOLDER);
    expect(await page.inputValue(gql.editor)).toBe("");
  });

  it("shows the placeholder and no error when the body is the JSON literal null", async () => {
    const page = await openConsole();
    await runQuery(page); // an earlier result, which the null answer must clear
    await rig.double.fault({ method: "POST", path: "/v1/graphql", status: 200, contentType: "application/json", body: "null" });
    await runQuery(page);
    expect(await page.textContent(gql.result)).toBe(PLACEHOLDER);
    expect(await page.locator(gql.error).count()).toBe(0);
  });

  async function parserMessage(page: Page, text: string): Promise<string> {
    return page.evaluate(async (body) => {
      try {
        await new Response(body).json();
        return "parsed";
      } catch (error) {
        return (error as Error).message;
      }
    }, text);
  }

  const NOT_JSON = "<html><body>proxy error page</body></html>";
  // What the result section shows between its heading and the placeholder.
  const failures: [string, Parameters<typeof rig.double.fault>[0], (page: Page) => Promise<string[]>][] = [
    [
      "a 4xx answer shows its status line and, under it, the server's reason",
      { method: "POST", path: "/v1/graphql", status: 400, reason: "Bad Request", body: '{"error":[{"message":"query is not valid"}]}' },
      async () => ["Weaviate returned 400 Bad Request", "query is not valid"],
    ],
    [
      "a 5xx answer whose body is no error document shows only its status line",
      { method: "POST", path: "/v1/graphql", status: 503, reason: "Service Unavailable", body: "secret-detail" },
      async () => ["Weaviate returned 503 Service Unavailable"],
    ],
    [
      "a body that is not JSON shows the parser's message",
      { method: "POST", path: "/v1/graphql", status: 200, contentType: "text/html", body: NOT_JSON },
      async (page) => [await parserMessage(page, NOT_JSON)],
    ],
    [
      "a dropped connection shows the browser's failure",
      // Chromium sends a POST again, once, when a reused connection closes before any answer.
      { method: "POST", path: "/v1/graphql", drop: "before-head", times: 2 },
      async () => ["Failed to fetch"],
    ],
  ];

  it.each(failures)("%s, above the placeholder, and ends the run", async (_name, fault, expected) => {
    const page = await openConsole();
    await runQuery(page); // an earlier result, which the failed run must clear
    await rig.double.fault(fault);
    await runQuery(page);
    const lines = await expected(page);
    expect(lines).not.toContain("parsed");
    expect(await page.locator(`${gql.resultSection} > *`).allTextContents()).toStrictEqual(["Result", ...lines, PLACEHOLDER]);
    expect(await page.textContent("body")).not.toContain("secret-detail");
    expect(await page.inputValue(gql.editor)).toBe(ARTICLE_QUERY);
  });
});

describe("a run in flight", () => {
  it("reads Running... and is disabled while the editor stays editable; the next run sends the new text", async () => {
    const page = await openConsole();
    await runQuery(page);
    const held = await holdRequests(page, rig.doubleUrl, "POST", "/v1/graphql");
    await page.click(gql.run);
    await page.locator(gql.run, { hasText: /^Running\.\.\.$/ }).waitFor();
    expect(await page.isDisabled(gql.run)).toBe(true);
    expect(await page.textContent(gql.result)).toBe(PLACEHOLDER);

    const typed = "{ Get { Article(limit: 1) { body } } }";
    await page.fill(gql.editor, typed);
    held.release();
    await page.locator(`${gql.run}:not([disabled])`, { hasText: /^Run query$/ }).waitFor();
    expect(await page.textContent(gql.result)).toBe(JSON.stringify(await askDouble(ARTICLE_QUERY), null, 2));

    await runQuery(page);
    expect((await graphqlPosts()).map((post) => JSON.parse(post.body ?? "null").query)).toStrictEqual([
      ARTICLE_QUERY,
      ARTICLE_QUERY,
      typed,
    ]);
  });

  it("still lands its answer after another class was chosen meanwhile", async () => {
    const page = await openConsole();
    const held = await holdRequests(page, rig.doubleUrl, "POST", "/v1/graphql");
    await page.click(gql.run);
    await page.locator(gql.run, { hasText: /^Running\.\.\.$/ }).waitFor();
    await chooseClass(page, "Empty");
    expect(await page.inputValue(gql.editor)).toBe(EMPTY_QUERY);
    held.release();
    await page.locator(`${gql.run}:not([disabled])`, { hasText: /^Run query$/ }).waitFor();
    expect(await page.textContent(gql.result)).toBe(JSON.stringify(await askDouble(ARTICLE_QUERY), null, 2));
    expect(await page.inputValue(gql.editor)).toBe(EMPTY_QUERY);
  });
});
