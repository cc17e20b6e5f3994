import { describe, expect, it } from "vitest";
import { createTestWorkbench, jsonResponse, type Answer, withAreas } from "../actions/testing";
import { GRAPHQL_FALLBACK_MESSAGE } from "./graphqlActions";

const ARTICLE = { class: "Article", properties: [{ name: "title", dataType: ["text"] }] };
const NOTE = { class: "Note", properties: [] };
const CLUSTER = "abc123.c0.europe-west3.gcp.weaviate.cloud";

// A workbench that already shows an earlier run's answer, so clearing at the start is visible.
function benchWith(answers: Answer[], initial = {}) {
  return createTestWorkbench(withAreas({ consoles: { graphqlResult: { data: "earlier" }, graphqlError: "earlier failure" } }, initial), answers);
}

describe("runGraphqlQuery", () => {
  it("posts the editor's text untouched and keeps the whole answer, GraphQL errors included", async () => {
    const query = "  { Get { Article { title } } }\n\n";
    const answer = { data: { Get: { Article: null } }, errors: [{ message: "Cannot query field" }] };
    const bench = benchWith([jsonResponse(answer)], { connection: { endpointInput: " http://127.0.0.1:9/v1/graphql " }, consoles: { graphqlQuery: query } });
    await bench.actions.runGraphqlQuery();
    expect(bench.requests).toStrictEqual([
      {
        url: "http://127.0.0.1:9/v1/graphql",
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ query }),
      },
    ]);
    expect(bench.state).toMatchObject({ consoles: { graphqlResult: answer, graphqlError: "", graphqlRunning: false, graphqlQuery: query } });
  });

  it("sends an empty editor as the empty query", async () => {
    const bench = benchWith([jsonResponse({ errors: [] })], { consoles: { graphqlQuery: "" } });
    await bench.actions.runGraphqlQuery();
    expect(bench.requests[0].body).toBe('{"query":""}');
  });

  it("adds the cluster's key headers after the content type", async () => {
    const bench = benchWith([jsonResponse({ data: {} })], {
      connection: { connectionType: "cluster", apiKey: " key ", endpointInput: CLUSTER },
      consoles: { graphqlQuery: "{}" },
    });
    await bench.actions.runGraphqlQuery();
    expect(bench.requests[0].url).toBe(`https://${CLUSTER}/v1/graphql`);
    expect(Object.entries(bench.requests[0].headers)).toStrictEqual([
      ["Content-Type", "application/json"],
      ["Authorization", "Bearer key"],
      ["X-Weaviate-Api-Key", "key"],
    ]);
  });

  it("keeps a null answer as the result, without an error", async () => {
    const bench = benchWith([new Response("null", { status: 200 })]);
    await bench.actions.runGraphqlQuery();
    expect(bench.state).toMatchObject({ consoles: { graphqlResult: null, graphqlError: "", graphqlRunning: false } });
  });

  it("reports an error status by its status line and the server's reason from the body", async () => {
    const failed = new Response('{"error":[{"message":"query cannot be empty"}]}', { status: 422, statusText: "Unprocessable Entity" });
    const bench = benchWith([failed]);
    await bench.actions.runGraphqlQuery();
    expect(bench.state).toMatchObject({
      consoles: {
        graphqlError: "Weaviate returned 422 Unprocessable Entity\nquery cannot be empty",
        graphqlResult: undefined,
        graphqlRunning: false,
      },
    });
  });

  it("ends the status line with a space when the status text is empty", async () => {
    const bench = benchWith([new Response("", { status: 502 })]);
    await bench.actions.runGraphqlQuery();
    expect(bench.state.consoles.graphqlError).toBe("Weaviate returned 502 ");
  });

  const parserMessage = (text: string) => {
    try {
      JSON.parse(text);
    } catch (error) {
      return (error as Error).message;
    }
    throw new Error("parsed");
  };

  it.each([
    ["a network failure", new TypeError("Failed to fetch"), "Failed to fetch"],
    ["a bridge failure", new Error("Could not resolve host: x"), "Could not resolve host: x"],
    ["a refused host command (a plain value)", { reject: "Command native_http_fetch not found" }, GRAPHQL_FALLBACK_MESSAGE],
    ["an error without a message", new Error(""), GRAPHQL_FALLBACK_MESSAGE],
    ["a body that is not JSON", new Response("<html>oops</html>", { status: 200 }), parserMessage("<html>oops</html>")],
    ["an empty body", new Response("", { status: 200 }), parserMessage("")],
  ] as [string, Answer, string][])("shows %s as its message, with no result", async (_name, answer, message) => {
    const bench = benchWith([answer], { consoles: { graphqlQuery: "{ typed }" } });
    await bench.actions.runGraphqlQuery();
    expect(bench.state).toMatchObject({ consoles: { graphqlError: message, graphqlResult: undefined, graphqlRunning: false, graphqlQuery: "{ typed }" } });
  });

  it("clears the last outcome while running, and a class chosen meanwhile does not stop the answer landing", async () => {
    let answer!: (response: Response) => void;
    const bench = benchWith([() => new Promise<Response>((resolve) => (answer = resolve))], {
      schema: { schema: { classes: [ARTICLE, NOTE] }, selectedClassName: "Article" },
      consoles: { graphqlQuery: "{ edited }" },
    });
    const run = bench.actions.runGraphqlQuery();
    expect(bench.state).toMatchObject({ consoles: { graphqlRunning: true, graphqlError: "", graphqlResult: undefined } });

    bench.actions.chooseClass("Note");
    expect(bench.state.consoles.graphqlQuery).toContain("Note(limit: 5)");
    expect(bench.state.consoles.graphqlRunning).toBe(true);

    answer(jsonResponse({ data: { Get: { Article: [] } } }));
    await run;
    expect(bench.state).toMatchObject({
      consoles: { graphqlResult: { data: { Get: { Article: [] } } }, graphqlRunning: false, graphqlQuery: expect.stringContaining("Note(limit: 5)") },
    });
  });
});

describe("the GraphQL console's history", () => {
  it("keeps each run's query and status, newest first, whatever the answer", async () => {
    const bench = benchWith(
      [jsonResponse({ data: {} }), new Response("", { status: 422 }), new TypeError("Failed to fetch")],
      { consoles: { graphqlQuery: "{ a }" } },
    );
    await bench.actions.runGraphqlQuery();
    bench.set.consoles.setGraphqlQuery("{ b }");
    await bench.actions.runGraphqlQuery();
    bench.set.consoles.setGraphqlQuery("{ c }");
    await bench.actions.runGraphqlQuery();
    expect(bench.state.consoles.graphqlHistory.map(({ query, status }) => [query, status])).toStrictEqual([
      ["{ c }", "failed"],
      ["{ b }", "422"],
      ["{ a }", "200"],
    ]);
  });
});
