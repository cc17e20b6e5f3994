import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  classesOf,
  currentClassOf,
  hasVectorizer,
  isMultiTenant,
  namedVectorsOf,
  vectorizerText,
  propertyCount,
  propertyDataType,
  totalPropertyCount,
  visibleClassesOf,
} from "./schema";

const named = (...names: string[]): ClassRecord[] => names.map((name) => ({ class: name }));
const names = (classes: readonly ClassRecord[]) => classes.map((cls) => cls.class);

describe("classesOf", () => {
  it.each([
    [null, []],
    [{}, []],
    [{ classes: null }, []],
    [{ classes: "Article" }, []],
    [{ classes: [{ class: "A" }, null, 3, { class: "B" }] }, ["A", "B"]],
  ])("%j", (schema, expected) => {
    expect(names(classesOf(schema as never))).toStrictEqual(expected);
  });

  it.each([
    [["Note", "Article", "Draft"], ["Article", "Draft", "Note"]],
    [["b", "A", "a", "B"], ["A", "a", "B", "b"]],
    [["article", "Article", "ARTICLE"], ["ARTICLE", "Article", "article"]],
    [["Zeta", "alpha", "Beta"], ["alpha", "Beta", "Zeta"]],
  ])("sorts %j by name, ignoring case, ties by exact name", (listed, sorted) => {
    expect(names(classesOf({ classes: named(...listed) }))).toStrictEqual(sorted);
  });

  it("leaves the schema document's own list as it is", () => {
    const schema = { classes: named("B", "A") };
    classesOf(schema);
    expect(names(schema.classes)).toStrictEqual(["B", "A"]);
  });
});

describe("visibleClassesOf", () => {
  const classes = named("Article", "ArticleDraft", "Note", "article");
  it.each([
    ["", "", ["Article", "ArticleDraft", "Note", "article"]],
    [" ARTICLE ", "", ["Article", "article"]],
    ["", " draft", ["ArticleDraft"]],
    ["Note", "art", []],
    ["Missing", "", []],
    ["", "x", []],
  ])("target %j, search %j", (target, search, expected) => {
    expect(names(visibleClassesOf(classes, target, search))).toStrictEqual(expected);
  });
});

describe("currentClassOf", () => {
  const classes = named("Article", "Note");
  it.each([
    ["Note", "Note"],
    ["note", "Article"],
    ["", "Article"],
  ])("selected %j is %s", (selected, expected) => {
    expect(currentClassOf(classes, selected)?.class).toBe(expected);
  });

  it("is none without classes", () => {
    expect(currentClassOf([], "Article")).toBeUndefined();
  });
});

describe("class facts", () => {
  it.each([
    [{ class: "A", vectorizer: "text2vec-openai" }, true],
    [{ class: "A", vectorizer: "none" }, false],
    [{ class: "A", vectorizer: "None" }, true],
    [{ class: "A", vectorizer: "" }, false],
    [{ class: "A" }, false],
    [undefined, false],
  ])("vectorizer of %j: %s", (cls, expected) => {
    expect(hasVectorizer(cls as ClassRecord | undefined)).toBe(expected);
  });

  it("counts properties, 0 for an absent or null list", () => {
    const classes: ClassRecord[] = [
      { class: "A", properties: [{ name: "a" }, { name: "b" }] },
      { class: "B" },
      { class: "C", properties: null },
      { class: "D", properties: [{ name: "d" }] },
    ];
    expect(classes.map(propertyCount)).toStrictEqual([2, 0, 0, 1]);
    expect(totalPropertyCount(classes)).toBe(3);
  });

  it.each([
    [{ name: "p", dataType: ["int", "number"] }, "int"],
    [{ name: "p", dataType: [] }, "text"],
    [{ name: "p" }, "text"],
    [{ name: "p", dataType: ["Author"] }, "Author"],
  ])("data type of %j is %s", (property, expected) => {
    expect(propertyDataType(property)).toBe(expected);
  });
});

describe("the vectorizer rule", () => {
  const vectors = (config: Record<string, unknown>): ClassRecord => ({ class: "C", vectorConfig: config });
  it.each<[string, ClassRecord | undefined, boolean, string]>([
    ["a class-level module", { class: "C", vectorizer: "text2vec-openai" }, true, "text2vec-openai"],
    ["a class-level none", { class: "C", vectorizer: "none" }, false, "none"],
    ["no vectorizer at all", { class: "C" }, false, "none"],
    ["one named vector with a module", vectors({ default: { vectorizer: { "text2vec-transformers": {} } } }), true, "text2vec-transformers (default)"],
    [
      "a module and a bring-your-own vector, in the schema's order",
      vectors({ title_vec: { vectorizer: { "text2vec-openai": {} } }, own: { vectorizer: { none: {} } } }),
      true,
      "text2vec-openai (title_vec), none (own)",
    ],
    ["named vectors all none", vectors({ a: { vectorizer: { none: {} } }, b: { vectorizer: null } }), false, "none (a), none (b)"],
    ["no class", undefined, false, ""],
  ])("%s", (_, cls, has, text) => {
    expect(hasVectorizer(cls)).toBe(has);
    if (cls) expect(vectorizerText(cls, "none")).toBe(text);
  });

  it("reads each named vector's module and index type", () => {
    const cls = vectors({ own: { vectorizer: { none: {} }, vectorIndexType: "flat" }, odd: "not a record" });
    expect(namedVectorsOf(cls)).toStrictEqual([
      { name: "own", vectorizer: "none", indexType: "flat" },
      { name: "odd", vectorizer: "none", indexType: "default" },
    ]);
  });
});

describe("isMultiTenant", () => {
  it.each<[unknown, boolean]>([
    [{ enabled: true, autoTenantCreation: false }, true],
    [{ enabled: false }, false],
    [{ enabled: "true" }, false],
    [undefined, false],
  ])("%j", (config, expected) => {
    expect(isMultiTenant({ class: "C", multiTenancyConfig: config })).toBe(expected);
  });
});
