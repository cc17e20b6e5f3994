import { describe, expect, it } from "vitest";
import { buildDefaultGraphqlQuery } from "./graphqlQuery";

const props = (...names: string[]) => names.map((name) => ({ name, dataType: ["text"] }));

describe("buildDefaultGraphqlQuery", () => {
  it("selects the first five properties of the class, in schema order", () => {
    const cls = { class: "Article", properties: props("title", "body", "wordCount", "published", "createdAt", "tags") };
    expect(buildDefaultGraphqlQuery(cls)).toBe(
      [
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
      ].join("\n"),
    );
  });

  it("selects the short _additional line when the class has no properties", () => {
    const expected = [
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
    expect(buildDefaultGraphqlQuery({ class: "Empty", properties: [] })).toBe(expected);
    expect(buildDefaultGraphqlQuery({ class: "Empty" })).toBe(expected);
  });

  it("lists references and object properties by their bare names and keeps the class name unchanged", () => {
    const cls = {
      class: "My_docs",
      properties: [
        { name: "writtenBy", dataType: ["Author"] },
        { name: "meta", dataType: ["object"] },
      ],
    };
    expect(buildDefaultGraphqlQuery(cls).split("\n").slice(2, 5)).toStrictEqual([
      "    My_docs(limit: 5) {",
      "      writtenBy",
      "      meta",
    ]);
  });
});
