import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { CELL_LIMIT, cellText, tableColumns } from "./objectTable";

describe("cellText", () => {
  const long = "x".repeat(CELL_LIMIT);
  it.each<[string, unknown, string]>([
    ["a text as it is", "Robots learn", "Robots learn"],
    ["an empty text", "", ""],
    ["a property the object lacks", undefined, ""],
    ["an integer", 42, "42"],
    ["a decimal", -0.25, "-0.25"],
    ["true", true, "true"],
    ["false", false, "false"],
    ["null", null, "null"],
    ["a nested object as compact JSON", { street: "Main 1", geo: { lat: 1.5 } }, '{"street":"Main 1","geo":{"lat":1.5}}'],
    ["an array as compact JSON", ["ai", "robots"], '["ai","robots"]'],
    ["an empty array", [], "[]"],
    ["an array of objects", [{ a: 1 }, { b: [2] }], '[{"a":1},{"b":[2]}]'],
    ["line breaks kept on one line", "one\ntwo\r\nthree\rfour", "one↵two↵three↵four"],
    ["two line feeds as two marks", "a\n\nb", "a↵↵b"],
    ["a line break inside a nested value, escaped by JSON", { text: "a\nb" }, '{"text":"a\\nb"}'],
    ["a text of exactly the limit, uncut", long, long],
    ["one character more, cut with …", long + "y", long + "…"],
    ["a long text cut at the limit", "z".repeat(5000), "z".repeat(CELL_LIMIT) + "…"],
    ["long JSON cut at the limit", Array.from({ length: 40 }, (_, i) => i), JSON.stringify(Array.from({ length: 40 }, (_, i) => i)).slice(0, CELL_LIMIT) + "…"],
    ["line breaks counted as one character each", "\r\n".repeat(CELL_LIMIT) + "end", "↵".repeat(CELL_LIMIT) + "…"],
    ["characters outside the BMP never split", "😀".repeat(CELL_LIMIT + 1), "😀".repeat(CELL_LIMIT) + "…"],
  ])("%s", (_, value, expected) => {
    expect(cellText(value)).toBe(expected);
  });
});

describe("tableColumns", () => {
  const classes: ClassRecord[] = [
    {
      class: "Article",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "author", dataType: ["Person"] },
        { name: "meta", dataType: ["object"] },
        { name: "tags", dataType: ["text[]"] },
        { name: "wordCount", dataType: ["int"] },
      ],
    },
    { class: "Product", properties: Array.from({ length: 12 }, (_, i) => ({ name: "p" + i, dataType: ["text"] })) },
    { class: "Draft", properties: [] },
  ];

  it.each<[string, string, string[]]>([
    ["values only: no references, no nested objects, in schema order", "Article", ["title", "tags", "wordCount"]],
    ["the first eight of many", "Product", ["p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"]],
    ["none for a class without properties", "Draft", []],
    ["none for a class the schema no longer has", "Gone", []],
    ["none before any list arrived", "", []],
  ])("%s", (_, listClass, expected) => {
    expect(tableColumns(classes, listClass)).toStrictEqual(expected);
  });
});
