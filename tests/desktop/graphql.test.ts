// The GraphQL console in the real program's window: connect to the Weaviate double, type a query into
// the editor, run it, and read the answer in the result block.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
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
      ],
    },
  ],
  objects: [
    { class: "Article", id: "00000000-0000-4000-8000-000000000001", properties: { title: "First", wordCount: 1 } },
    { class: "Article", id: "00000000-0000-4000-8000-000000000002", properties: { title: "Second", wordCount: 2 } },
  ],
};

const DEFAULT_QUERY = [
  "{",
  "  Get {",
  "    Article(limit: 5) {",
  "      title",
  "      wordCount",
  "      _additional {",
  "        id",
  "        distance",
  "      }",
  "    }",
  "  }",
  "}",
].join("\n");

const TYPED_QUERY = "{ Get { Article(limit: 1) { title _additional { id } } } }";

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

describe("the GraphQL console in the desktop window", () => {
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

  // Real input through WebDriver: the element is cleared, then the text is typed into it.
  async function typeInto(css: string, text: string): Promise<void> {
    const { session } = desktop;
    const element = await session.find(css);
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${element}/clear`, {});
    await command(session.baseUrl, "POST", `/session/${session.id}/element/${element}/value`, { text });
  }

  async function clickTab(id: string): Promise<void> {
    const element = await desktop.session.execute<Record<string, string>>(
      "return [...document.querySelectorAll('.tabs button')].find((button) => button.textContent === arguments[0])",
      id,
    );
    await desktop.session.click(Object.values(element)[0]);
  }

  it("runs a typed query and shows the double's answer pretty-printed", async () => {
    const { session } = desktop;
    await typeInto("#endpoint", double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1");
    await clickTab("graphql");
    await session.waitFor("return !!document.querySelector('.query-grid textarea')");
    expect(await session.execute("return document.querySelector('.query-grid textarea').value")).toBe(DEFAULT_QUERY);

    await typeInto(".query-grid textarea", TYPED_QUERY);
    await session.click(await session.find(".query-grid .panel-title button"));
    await session.waitFor(
      "const button = document.querySelector('.query-grid .panel-title button');" +
        "return !button.disabled && button.textContent === 'Run query' &&" +
        " document.querySelector('.query-grid pre').textContent !== 'Run a query to see results.'",
    );

    const direct = await fetch(double.url + "/v1/graphql", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ query: TYPED_QUERY }),
      signal: AbortSignal.timeout(10_000),
    });
    const answer = (await direct.json()) as { data: { Get: { Article: { title: string }[] } } };
    expect(answer.data.Get.Article).toHaveLength(1);
    expect(await session.execute("return document.querySelector('.query-grid pre').textContent")).toBe(
      JSON.stringify(answer, null, 2),
    );
    expect(await session.execute("return document.querySelectorAll('.query-grid .error-message').length")).toBe(0);

    // The page's own request, as the double received it (the direct one above came later).
    const log = (await (await fetch(double.url + "/__double/requests")).json()) as {
      method: string;
      path: string;
      headers: Record<string, string>;
      body: string | null;
    }[];
    const posts = log.filter((request) => request.method === "POST" && request.path === "/v1/graphql");
    expect(posts[0].headers.origin).toBe("korvane://localhost");
    expect(posts[0].headers["content-type"]).toBe("application/json");
    expect(posts[0].body).toBe(JSON.stringify({ query: TYPED_QUERY }));
  });
});
