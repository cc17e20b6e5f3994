import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  classesOf,
  currentClassOf,
  hasVectorizer,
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

  it("keeps the schema's own list when every entry is a record", () => {
    const schema = { classes: named("A", "B") };
    expect(classesOf(schema)).toBe(schema.classes);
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
