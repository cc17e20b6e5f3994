import { describe, expect, it } from "vitest";
import { grpcReadOfPlan, grpcSearchRequest } from "./grpcRequest";
import type { ClassRecord } from "../types";
import { buildRestSearchBody, restSearchResultsOf, restSearchUrl } from "./restSearch";
import {
  CERTAINTIES,
  RESULT_LIMITS,
  buildSearchQuery,
  searchableProperties,
  type SearchPlan,
  type VectorOrKeywordMode,
} from "./searchQuery";

// A class of n text properties p1..pn, with a reference and an object property among them that
// neither road may select.
function classWith(n: number): ClassRecord {
  const properties = Array.from({ length: n }, (_, i) => ({ name: "p" + (i + 1), dataType: ["text"] }));
  properties.splice(Math.min(2, n), 0, { name: "author", dataType: ["Person"] }, { name: "meta", dataType: ["object"] });
  return { class: "Article", vectorizer: "text2vec-openai", properties };
}

function plan(mode: VectorOrKeywordMode, overrides: Partial<SearchPlan> = {}): SearchPlan {
  return { className: "Article", mode, text: "robot", certainty: 0.7, limit: 10, properties: ["title"], ...overrides };
}

// What the GraphQL query selects besides _additional: the lines between its head and the closing braces.
function graphqlSelection(p: SearchPlan): string[] {
  return buildSearchQuery(p)
    .split("\n")
    .slice(3, -3)
    .map((line) => line.trim())
    .filter((line) => line !== "_additional { id distance }");
}

const MODES: VectorOrKeywordMode[] = ["semantic", "hybrid", "keyword"];

describe("buildRestSearchBody", () => {
  it.each([
    ["semantic", '{"query":["robot"],"certainty":0.7,"limit":10,"returnProperties":["title"],"returnMetadata":["distance"]}'],
    ["hybrid", '{"query":"robot","alpha":0.5,"limit":10,"returnProperties":["title"],"returnMetadata":["score"]}'],
    ["keyword", '{"query":"robot","limit":10,"returnProperties":["title"],"returnMetadata":["score"]}'],
  ] as const)("writes the %s body with its own fields, in this order", (mode, json) => {
    expect(JSON.stringify(buildRestSearchBody(plan(mode)))).toBe(json);
  });

  it("takes the hybrid alpha chosen", () => {
    expect(buildRestSearchBody(plan("hybrid", { alpha: 0.75 })).alpha).toBe(0.75);
    expect(grpcSearchRequest(grpcReadOfPlan(plan("hybrid", { alpha: 0 }))).hybridSearch).toMatchObject({ alphaParam: 0, useAlphaParam: true });
  });

  it.each(MODES)("%s: returns the same properties the GraphQL query selects, for 0 to 12 of them", (mode) => {
    for (let n = 0; n <= 12; n++) {
      const p = plan(mode, { properties: searchableProperties(classWith(n)) });
      const body = buildRestSearchBody(p);
      expect(body.returnProperties).toStrictEqual(graphqlSelection(p));
      expect(body.returnProperties).toStrictEqual(Array.from({ length: Math.min(n, 8) }, (_, i) => "p" + (i + 1)));
    }
  });

  // Backslashes and quotes are escaped once for GraphQL; in JSON the text stands as typed.
  const TEXTS = ['say "hi"', "C:\\path\\", '\\"', "line\nbreak\ttab", "   ", "", "naïve ☃ 🤖", "</script>{}[]"];

  it.each(MODES)("%s: carries the text as typed, however it is made", (mode) => {
    for (const text of TEXTS) {
      const body = JSON.parse(JSON.stringify(buildRestSearchBody(plan(mode, { text })))) as { query: unknown };
      expect(body.query).toStrictEqual(mode === "semantic" ? [text] : text);
    }
  });

  it.each(MODES)("%s: sends every limit as a number", (mode) => {
    for (const limit of RESULT_LIMITS) {
      expect(JSON.stringify(buildRestSearchBody(plan(mode, { limit })))).toContain(`"limit":${limit},`);
      expect(buildSearchQuery(plan(mode, { limit }))).toContain(`, limit: ${limit}) {`);
    }
  });

  it("sends every certainty in its shortest form for semantic search only, as the query writes it", () => {
    for (const certainty of CERTAINTIES) {
      expect(JSON.stringify(buildRestSearchBody(plan("semantic", { certainty })))).toContain(`"certainty":${certainty},`);
      expect(buildSearchQuery(plan("semantic", { certainty }))).toContain(`certainty: ${certainty}}`);
      for (const mode of ["hybrid", "keyword"] as const) {
        expect(buildRestSearchBody(plan(mode, { certainty }))).not.toHaveProperty("certainty");
      }
    }
    expect(JSON.stringify(buildRestSearchBody(plan("semantic", { certainty: 0.65 })))).toContain('"certainty":0.65,');
  });

  it("never asks for id (the server refuses it) nor for a distance of a keyword or hybrid hit", () => {
    for (const mode of MODES) {
      const metadata = buildRestSearchBody(plan(mode)).returnMetadata;
      expect(metadata).not.toContain("id");
      if (mode !== "semantic") expect(metadata).toStrictEqual(["score"]);
    }
  });

  it("gives the body its own copy of the property list", () => {
    const properties = ["title"];
    const body = buildRestSearchBody(plan("keyword", { properties }));
    properties.push("later");
    expect(body.returnProperties).toStrictEqual(["title"]);
  });
});

describe("restSearchUrl", () => {
  it.each([
    ["semantic", "Article", "http://h:8080/v1/search/Article/near-text"],
    ["hybrid", "Article", "http://h:8080/v1/search/Article/hybrid"],
    ["keyword", "My Class/x", "http://h:8080/v1/search/My%20Class%2Fx/bm25"],
  ] as const)("%s search of %s posts to its route", (mode, className, url) => {
    expect(restSearchUrl("http://h:8080", className, mode)).toBe(url);
  });
});

describe("restSearchResultsOf", () => {
  const ID = "3f2b9c1e-5a7d-4e21-9c0a-7b6d5e4f3a21";

  it("keeps each result whole and writes the searched class into it", () => {
    const body = {
      results: [{ id: ID, properties: { title: "Dune" }, metadata: { distance: 0.18 } }, { id: "b", properties: {} }],
      tookMs: 7,
    };
    expect(restSearchResultsOf(body, "Article")).toStrictEqual([
      { class: "Article", id: ID, properties: { title: "Dune" }, metadata: { distance: 0.18 } },
      { class: "Article", id: "b", properties: {} },
    ]);
  });

  it("keeps a class the result names itself", () => {
    expect(restSearchResultsOf({ results: [{ id: ID, class: "Other" }] }, "Article")).toStrictEqual([{ class: "Other", id: ID }]);
  });

  it.each([
    ["no results member", { tookMs: 1 }],
    ["results that are not a list", { results: { id: ID } }],
    ["a document that is not a record", [{ id: ID }]],
    ["null", null],
  ])("reads %s as no objects", (_, body) => {
    expect(restSearchResultsOf(body, "Article")).toStrictEqual([]);
  });

  it("leaves an entry that is not a record as it came", () => {
    expect(restSearchResultsOf({ results: [null, "x"] }, "Article")).toStrictEqual([null, "x"]);
  });
});
