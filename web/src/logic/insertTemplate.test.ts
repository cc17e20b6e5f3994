import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { buildInsertTemplate, buildPropertyTemplate } from "./insertTemplate";

const NOW = new Date("2024-05-01T09:30:00.000Z");

const article: ClassRecord = {
  class: "Article",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "wordCount", dataType: ["int"] },
    { name: "published", dataType: ["boolean"] },
    { name: "createdAt", dataType: ["date"] },
    { name: "tags", dataType: ["text[]"] },
  ],
};

describe("buildPropertyTemplate", () => {
  it.each([
    ["int", 0],
    ["number", 0],
    ["boolean", false],
    ["date", "2024-05-01T09:30:00.000Z"],
    ["text[]", []],
    ["object[]", []],
    ["uuid[]", []],
    ["text", ""],
    ["blob", ""],
    ["Author", []],
  ])("a %s property defaults to %j", (dataType, value) => {
    expect(buildPropertyTemplate({ class: "C", properties: [{ name: "p", dataType: [dataType] }] }, NOW)).toStrictEqual({
      p: value,
    });
  });

  // An empty text would be refused as a reference, a uuid, an object, a place or a phone number.
  it.each(["uuid", "object", "geoCoordinates", "phoneNumber"])("leaves a %s property out", (dataType) => {
    const cls: ClassRecord = { class: "C", properties: [{ name: "p", dataType: [dataType] }, { name: "q", dataType: ["int"] }] };
    expect(buildPropertyTemplate(cls, NOW)).toStrictEqual({ q: 0 });
  });

  it("treats a property without dataType, or with an empty one, as text", () => {
    const cls: ClassRecord = { class: "C", properties: [{ name: "a" }, { name: "b", dataType: [] }] };
    expect(buildPropertyTemplate(cls, NOW)).toStrictEqual({ a: "", b: "" });
  });

  it("is empty without a class or without a properties list", () => {
    expect(buildPropertyTemplate(undefined)).toStrictEqual({});
    expect(buildPropertyTemplate({ class: "C" })).toStrictEqual({});
    expect(buildPropertyTemplate({ class: "C", properties: null })).toStrictEqual({});
  });

  it("keeps one member for a repeated name, and makes __proto__ a member like any other", () => {
    const cls: ClassRecord = {
      class: "C",
      properties: [
        { name: "a", dataType: ["text"] },
        { name: "__proto__", dataType: ["int"] },
        { name: "a", dataType: ["int"] },
      ],
    };
    expect(JSON.stringify(buildPropertyTemplate(cls, NOW))).toBe('{"a":0,"__proto__":0}');
  });

  it("takes the current time when none is given", () => {
    const before = Date.now();
    const { d } = buildPropertyTemplate({ class: "C", properties: [{ name: "d", dataType: ["date"] }] }) as { d: string };
    expect(d).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Date.parse(d)).toBeGreaterThanOrEqual(before - 1);
  });
});

describe("buildInsertTemplate", () => {
  it("writes the class template in schema mode, whatever the class", () => {
    const expected = [
      "{",
      '  "class": "MyClass",',
      '  "description": "Describe this class",',
      '  "vectorizer": "none",',
      '  "properties": [',
      "    {",
      '      "name": "title",',
      '      "dataType": [',
      '        "text"',
      "      ],",
      '      "description": "Sample text field"',
      "    }",
      "  ]",
      "}",
    ].join("\n");
    expect(buildInsertTemplate("schema", article, NOW)).toBe(expected);
    expect(buildInsertTemplate("schema", undefined, NOW)).toBe(expected);
  });

  it("writes one object of the class in object mode", () => {
    expect(buildInsertTemplate("object", article, NOW)).toBe(
      [
        "{",
        '  "class": "Article",',
        '  "properties": {',
        '    "title": "",',
        '    "wordCount": 0,',
        '    "published": false,',
        '    "createdAt": "2024-05-01T09:30:00.000Z",',
        '    "tags": []',
        "  }",
        "}",
      ].join("\n"),
    );
    expect(buildInsertTemplate("object", undefined, NOW)).toBe('{\n  "class": "MyClass",\n  "properties": {}\n}');
  });

  it("writes plain properties in an array in batch mode", () => {
    expect(buildInsertTemplate("batch", article, NOW)).toBe(
      [
        "[",
        "  {",
        '    "title": "",',
        '    "wordCount": 0,',
        '    "published": false,',
        '    "createdAt": "2024-05-01T09:30:00.000Z",',
        '    "tags": []',
        "  }",
        "]",
      ].join("\n"),
    );
    expect(buildInsertTemplate("batch", { class: "Empty", properties: [] }, NOW)).toBe("[\n  {}\n]");
  });

  it("writes the objects form with a sample class in batch mode without a class", () => {
    expect(buildInsertTemplate("batch", undefined, NOW)).toBe(
      [
        "{",
        '  "objects": [',
        "    {",
        '      "class": "MyClass",',
        '      "properties": {',
        '        "title": "Sample title"',
        "      }",
        "    }",
        "  ]",
        "}",
      ].join("\n"),
    );
  });
});
