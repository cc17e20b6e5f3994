import { describe, expect, it } from "vitest";
import type { JsonValue } from "../types";
import { GRAPHQL_RESULT_PLACEHOLDER, graphqlResultText } from "./graphqlResult";

describe("graphqlResultText", () => {
  it.each([[undefined], [null], [false], [0], [""]] as [JsonValue | undefined][])(
    "shows the placeholder for %j",
    (result) => {
      expect(graphqlResultText(result)).toBe(GRAPHQL_RESULT_PLACEHOLDER);
    },
  );

  it.each([
    [{ data: { Get: { A: [] } }, errors: [{ message: "x" }] }, '{\n  "data": {\n    "Get": {\n      "A": []\n    }\n  },\n  "errors": [\n    {\n      "message": "x"\n    }\n  ]\n}'],
    [true, "true"],
    [1, "1"],
    ["0", '"0"'],
    [[], "[]"],
    [{}, "{}"],
  ] as [JsonValue, string][])("pretty-prints the document %j", (result, text) => {
    expect(graphqlResultText(result)).toBe(text);
  });
});
