import { describe, expect, it } from "vitest";
import type { ClassRecord, PropertyRecord } from "../types";
import {
  buildSearchArgument,
  buildSearchQuery,
  certaintyLiteral,
  CERTAINTIES,
  formatCertainty,
  graphqlErrorsOf,
  listedObjectsOf,
  searchableProperties,
  searchResultsOf,
  type SearchPlan,
} from "./searchQuery";
import { escapeSearchText } from "./graphqlName";

const prop = (name: string, ...dataType: string[]): PropertyRecord => ({ name, dataType });

describe("searchableProperties", () => {
  it.each<[string, PropertyRecord[], string[]]>([
    [
      "keeps value types in schema order, also lists, dates and geo values",
      [prop("title", "text"), prop("wordCount", "int"), prop("tags", "text[]"), prop("at", "date"), prop("where", "geoCoordinates")],
      ["title", "wordCount", "tags", "at", "where"],
    ],
    ["drops references, whose type names a class", [prop("title", "text"), prop("author", "Person"), prop("tags", "text[]")], ["title", "tags"]],
    ["drops nested objects and object lists", [prop("meta", "object"), prop("items", "object[]"), prop("body", "text")], ["body"]],
    ["drops an empty type list and an empty first type", [prop("a"), prop("b", ""), prop("c", "text")], ["c"]],
    ["drops a property without a type list", [{ name: "a" }, { name: "b", dataType: null }, prop("c", "uuid")], ["c"]],
    ["reads only the first type entry", [prop("mixed", "text", "Person"), prop("ref", "Person", "text")], ["mixed"]],
    ["keeps a type whose first character has no letter case", [prop("x", "_custom"), prop("y", "1d")], ["x", "y"]],
    ["gives nothing for a class of references and objects only", [prop("author", "Person"), prop("meta", "object")], []],
  ])("%s", (_, properties, expected) => {
    expect(searchableProperties({ class: "C", properties })).toStrictEqual(expected);
  });

  it("takes only the first eight of twelve text properties", () => {
    const names = Array.from({ length: 12 }, (_, i) => "field" + (i + 1));
    const cls: ClassRecord = { class: "Product", properties: names.map((name) => prop(name, "text")) };
    expect(searchableProperties(cls)).toStrictEqual(names.slice(0, 8));
  });

  it("counts the eight among selectable properties only", () => {
    const properties = [prop("ref", "Person"), ...Array.from({ length: 9 }, (_, i) => prop("p" + i, "text"))];
    expect(searchableProperties({ class: "C", properties })).toStrictEqual(["p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"]);
  });

  it("gives nothing for a class without a property list", () => {
    expect(searchableProperties({ class: "C" })).toStrictEqual([]);
    expect(searchableProperties({ class: "C", properties: null })).toStrictEqual([]);
    expect(searchableProperties(undefined)).toStrictEqual([]);
  });
});

describe("escapeSearchText", () => {
  it.each([
    ["plain words stay", "robots and AI", "robots and AI"],
    ["quotes get a backslash", 'say "hi"', 'say \\"hi\\"'],
    ["a backslash is doubled", "C:\\dir", "C:\\\\dir"],
    ["backslashes are doubled before quotes are escaped", '\\"', '\\\\\\"'],
    ["a trailing backslash cannot swallow the closing quote", "end\\", "end\\\\"],
    ["blanks are kept, untrimmed", "  two  ", "  two  "],
    ["nothing else is escaped", "a\tb/c'd", "a\tb/c'd"],
  ])("%s", (_, typed, escaped) => {
    expect(escapeSearchText(typed)).toBe(escaped);
  });
});

describe("certainty", () => {
  it.each([
    [0.5, "0.5", "0.50"],
    [0.6, "0.6", "0.60"],
    [0.65, "0.65", "0.65"],
    [0.7, "0.7", "0.70"],
    [0.75, "0.75", "0.75"],
    [0.8, "0.8", "0.80"],
    [0.9, "0.9", "0.90"],
  ])("%s is written %s in the query and shown %s", (value, literal, shown) => {
    expect(certaintyLiteral(value)).toBe(literal);
    expect(formatCertainty(value)).toBe(shown);
  });

  it("offers exactly the listed choices", () => {
    expect(CERTAINTIES.map(formatCertainty)).toStrictEqual(["0.50", "0.60", "0.65", "0.70", "0.75", "0.80", "0.90"]);
  });
});

describe("buildSearchArgument", () => {
  it.each([
    ["semantic", "nearText: {concepts: [\"robots\"], certainty: 0.65}"],
    ["hybrid", "hybrid: {query: \"robots\", alpha: 0.5}"],
    ["keyword", "bm25: {query: \"robots\"}"],
  ] as const)("%s", (mode, expected) => {
    expect(buildSearchArgument(mode, "robots", 0.65)).toBe(expected);
  });

  it("puts the escaped text between the argument's own quotes", () => {
    expect(buildSearchArgument("keyword", 'say "hi" \\o/', 0.7)).toBe('bm25: {query: "say \\"hi\\" \\\\o/"}');
  });
});

describe("buildSearchQuery", () => {
  const article: ClassRecord = {
    class: "Article",
    properties: [prop("title", "text"), prop("author", "Person"), prop("tags", "text[]")],
  };
  const plan = (overrides: Partial<SearchPlan>): SearchPlan => ({
    className: "Article",
    mode: "keyword",
    text: "robot",
    certainty: 0.7,
    limit: 10,
    properties: searchableProperties(article),
    ...overrides,
  });
  const lines = (getLine: string, selection = ["title", "tags"]) =>
    ["{", "  Get {", "    " + getLine, ...selection.map((name) => "      " + name), "      _additional { id distance }", "    }", "  }", "}"].join("\n");

  it.each([
    ["keyword", {}, 'Article(bm25: {query: "robot"}, limit: 10) {'],
    ["semantic", { mode: "semantic", certainty: 0.7 }, 'Article(nearText: {concepts: ["robot"], certainty: 0.7}, limit: 10) {'],
    ["hybrid, which ignores the certainty", { mode: "hybrid", certainty: 0.9 }, 'Article(hybrid: {query: "robot", alpha: 0.5}, limit: 10) {'],
    ["hybrid with the alpha chosen", { mode: "hybrid", alpha: 0.25 }, 'Article(hybrid: {query: "robot", alpha: 0.25}, limit: 10) {'],
    ["hybrid, keyword only", { mode: "hybrid", alpha: 0 }, 'Article(hybrid: {query: "robot", alpha: 0}, limit: 10) {'],
    ["keyword with limit 100", { limit: 100 }, 'Article(bm25: {query: "robot"}, limit: 100) {'],
  ] as const)("%s: nine lines for the Article example", (_, overrides, getLine) => {
    const query = buildSearchQuery(plan(overrides as Partial<SearchPlan>));
    expect(query).toBe(lines(getLine));
    expect(query.split("\n")).toHaveLength(9);
    expect(query.endsWith("\n")).toBe(false);
  });

  it("selects only _additional when no property can be selected", () => {
    expect(buildSearchQuery(plan({ properties: [] }))).toBe(lines('Article(bm25: {query: "robot"}, limit: 10) {', []));
  });

  it("writes the class name exactly as the schema gives it, and the text escaped", () => {
    const query = buildSearchQuery(plan({ className: "My_docs", text: 'a "b"' }));
    expect(query.split("\n")[2]).toBe('    My_docs(bm25: {query: "a \\"b\\""}, limit: 10) {');
  });
});

describe("reading answers", () => {
  it.each<[string, unknown, unknown[]]>([
    ["the class's list", { data: { Get: { Article: [{ title: "a" }] } } }, [{ title: "a" }]],
    ["no data", {}, []],
    ["no Get", { data: {} }, []],
    ["no list for the class", { data: { Get: { Other: [{}] } } }, []],
    ["a null list", { data: { Get: { Article: null } } }, []],
    ["a body that is not a record", null, []],
  ])("search results: %s", (_, body, expected) => {
    expect(searchResultsOf(body, "Article")).toStrictEqual(expected);
  });

  it.each<[string, unknown, unknown]>([
    ["an errors list", { errors: [{ message: "x" }], data: null }, [{ message: "x" }]],
    ["no errors member", { data: {} }, undefined],
    ["a null errors member", { errors: null }, undefined],
    ["a body that is not a record", "text", undefined],
  ])("GraphQL errors: %s", (_, body, expected) => {
    expect(graphqlErrorsOf(body)).toStrictEqual(expected);
  });

  it.each<[string, unknown, unknown[]]>([
    ["the objects list", { objects: [{ id: "1" }], deprecations: [] }, [{ id: "1" }]],
    ["an empty page", { deprecations: [], objects: [] }, []],
    ["no objects member", { totalResults: 0 }, []],
    ["a null body", null, []],
  ])("listing: %s", (_, body, expected) => {
    expect(listedObjectsOf(body)).toStrictEqual(expected);
  });
});
