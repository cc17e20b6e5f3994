import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { acceptWord, graphqlCompletion, matchRoutes, restRoutes } from "./completion";

const CLASSES: ClassRecord[] = [
  { class: "Article", properties: [{ name: "title" }, { name: "tags" }, { name: "author" }] },
  { class: "Author", properties: [{ name: "name" }] },
  { class: "Note", properties: null },
];

const paths = (typed: string) => matchRoutes(restRoutes(CLASSES), typed).map((route) => route.method + " " + route.path);

describe("REST path suggestions", () => {
  it.each([
    ["/v1/me", ["GET /v1/meta"]],
    ["/v1/schema/Note", ["GET /v1/schema/Note", "GET /v1/schema/Note/tenants", "GET /v1/schema/Note/shards"]],
    ["/v1/search/art", ["POST /v1/search/Article/near-text", "POST /v1/search/Article/bm25", "POST /v1/search/Article/hybrid"]],
    ["OWN-INFO", ["GET /v1/users/own-info"]],
    ["/v1/nothing", []],
  ])("for %j: %j", (typed, expected) => {
    expect(paths(typed)).toStrictEqual(expected);
  });

  it("puts the routes that begin with the text before those that only contain it", () => {
    expect(paths("/v1/aggregate/A")).toStrictEqual(["POST /v1/aggregate/Article", "POST /v1/aggregate/Author"]);
    expect(paths("Author").slice(0, 3)).toStrictEqual([
      "GET /v1/schema/Author",
      "GET /v1/objects?class=Author&limit=10",
      "POST /v1/search/Author/near-text",
    ]);
  });

  it("fills every class into the class routes", () => {
    const forNote = restRoutes(CLASSES).filter((route) => route.path.includes("Note"));
    expect(forNote.map((route) => route.path)).toStrictEqual([
      "/v1/schema/Note",
      "/v1/objects?class=Note&limit=10",
      "/v1/search/Note/near-text",
      "/v1/search/Note/bm25",
      "/v1/search/Note/hybrid",
      "/v1/aggregate/Note",
      "/v1/schema/Note/tenants",
      "/v1/schema/Note/shards",
    ]);
  });

  it.each([
    ["/v1/search/Note/near-text", { query: [""], limit: 10 }],
    ["/v1/search/Note/bm25", { query: "", limit: 10 }],
    ["/v1/search/Note/hybrid", { query: "", alpha: 0.5, limit: 10 }],
  ])("%s comes with the body template %j", (path, body) => {
    expect(restRoutes(CLASSES).find((route) => route.path === path)).toStrictEqual({ method: "POST", path, body });
  });
});

// The completion at the caret marked "|" in the text.
function completeAt(marked: string) {
  const caret = marked.indexOf("|");
  return graphqlCompletion(marked.replace("|", ""), caret, CLASSES);
}

describe("GraphQL word completion", () => {
  it.each([
    ["{ Get { Ar| } }", ["Article"]],
    ["{ Get { A| } }", null],
    ["{ Get { au| } }", ["Author"]],
    ["{ Get { Article(limit: 5) { ta| } } }", ["tags"]],
    ["{ Get { Article(limit: 5) { t| } } }", null],
    ["{ Get { Article { ti| } } }", ["title"]],
    ["{ Get { Article { _ad| } } }", ["_additional"]],
    ["{ Get { Article { title _additional { di| } } } }", ["distance"]],
    ["{ Get { Article { author { ... on Author { na| } } } } }", ["name"]],
    ["{ Get { Article { title } Au| } }", ["Author"]],
    ['{ Get { Article(where: { valueText: "{ Ar" }) { ti| } } }', ["title"]],
    ['{ Get { Article(where: { valueText: "Ar| ', null],
    ["# Ar|", null],
    ["{ Get { Article| } }", null],
    ["{ Get { Note { xy| } } }", null],
  ])("%j offers %j", (marked, words) => {
    expect(completeAt(marked)?.words ?? null).toStrictEqual(words);
  });

  it("marks where the typed word begins", () => {
    expect(completeAt("{ Get { Art| } }")).toStrictEqual({ from: 8, words: ["Article"] });
  });

  it.each([
    ["{ Get { Ar| } }", "Article", "{ Get { Article } }", 15],
    ["{ Get { Article { ti|tle } } }", "title", "{ Get { Article { title } } }", 23],
    ["Ar|", "Article", "Article", 7],
  ])("accepting in %j the word %j gives %j", (marked, word, text, caret) => {
    const at = marked.indexOf("|");
    const plain = marked.replace("|", "");
    const completion = graphqlCompletion(plain, at, CLASSES)!;
    expect(acceptWord(plain, completion, at, word)).toStrictEqual({ text, caret });
  });
});
