import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  FilePieces,
  csvCell,
  csvColumnsOf,
  csvHeaderLine,
  csvRecordLine,
  exportFileName,
  exportWriter,
  jsonLine,
} from "./exportFormat";

const ARTICLE: ClassRecord = {
  class: "Article",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "meta", dataType: ["object"] },
    { name: "tags", dataType: ["text[]"] },
    { name: "words", dataType: ["int"] },
  ],
};

const NAMED: ClassRecord = {
  class: "Recipe",
  properties: [{ name: "name", dataType: ["text"] }],
  vectorConfig: { text_vec: { vectorizer: { "text2vec-transformers": {} } }, flavor: { vectorizer: { none: {} } } },
};

describe("exportFileName", () => {
  it.each([
    ["Article", "json", new Date(2027, 0, 2, 0, 0, 1), "Article-2027-01-02.json"],
    ["Article", "jsonl", new Date(2027, 11, 31, 23, 59, 59), "Article-2027-12-31.jsonl"],
    ["My_Class", "csv", new Date(2026, 8, 9, 12), "My_Class-2026-09-09.csv"],
    ["../../.config/autostart/x", "csv", new Date(2026, 8, 9, 12), "_______config_autostart_x-2026-09-09.csv"],
    ["Bücher\nneu", "json", new Date(2026, 8, 9, 12), "Bücher_neu-2026-09-09.json"],
  ] as const)("%s as %s on %s is %s", (name, format, date, expected) => {
    expect(exportFileName(name, format, date)).toBe(expected);
  });
});

describe("csvCell", () => {
  it.each([
    ["plain text", "plain text"],
    ["a, b", '"a, b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["carriage\rreturn", '"carriage\rreturn"'],
    ["", ""],
    [42, "42"],
    [0.5, "0.5"],
    [false, "false"],
    [null, ""],
    [undefined, ""],
    [["a", "b,c"], '"[""a"",""b,c""]"'],
    [{ city: "Oslo", n: 1 }, '"{""city"":""Oslo"",""n"":1}"'],
    [[0.25, -1], '"[0.25,-1]"'],
  ])("%j is written %s", (value, expected) => {
    expect(csvCell(value)).toBe(expected);
  });
});

describe("CSV rows", () => {
  it("puts id first, then the properties in schema order", () => {
    expect(csvHeaderLine(csvColumnsOf(ARTICLE, false))).toBe("id,title,meta,tags,words\r\n");
  });

  it.each([
    [
      "every property",
      { id: "a1", properties: { words: 3, title: "Hi, you", tags: ["x"], meta: { k: "v" } } },
      'a1,"Hi, you","{""k"":""v""}","[""x""]",3\r\n',
    ],
    ["missing properties stay empty", { id: "a2", properties: { words: 7 } }, "a2,,,,7\r\n"],
    ["no properties at all", { id: "a3" }, "a3,,,,\r\n"],
    ["a null property", { id: "a4", properties: { title: null } }, "a4,,,,\r\n"],
    ["a line break in text", { id: "a5", properties: { title: "one\r\ntwo" } }, 'a5,"one\r\ntwo",,,\r\n'],
  ])("%s", (_, record, expected) => {
    expect(csvRecordLine(record, csvColumnsOf(ARTICLE, false))).toBe(expected);
  });

  it("adds the class's vector as one JSON column", () => {
    const columns = csvColumnsOf(ARTICLE, true);
    expect(csvHeaderLine(columns)).toBe("id,title,meta,tags,words,vector\r\n");
    expect(csvRecordLine({ id: "a1", properties: {}, vector: [0.1, 0.2] }, columns)).toBe('a1,,,,,"[0.1,0.2]"\r\n');
    expect(csvRecordLine({ id: "a2", properties: {} }, columns)).toBe("a2,,,,,\r\n");
  });

  it("gives each named vector a column of its own", () => {
    const columns = csvColumnsOf(NAMED, true);
    expect(csvHeaderLine(columns)).toBe("id,name,vectors.text_vec,vectors.flavor\r\n");
    expect(csvRecordLine({ id: "r1", properties: { name: "Soup" }, vectors: { flavor: [1, 0, 0] } }, columns)).toBe(
      'r1,Soup,,"[1,0,0]"\r\n',
    );
  });
});

describe("JSON Lines and JSON array", () => {
  const records = [
    { class: "Article", id: "a1", properties: { title: "one\ntwo" } },
    { class: "Article", id: "a2", properties: {} },
  ];

  it("writes one compact record a line, line breaks in values escaped", () => {
    expect(jsonLine(records[0])).toBe('{"class":"Article","id":"a1","properties":{"title":"one\\ntwo"}}\n');
  });

  it.each([
    ["jsonl", [records, []], '{"class":"Article","id":"a1","properties":{"title":"one\\ntwo"}}\n{"class":"Article","id":"a2","properties":{}}\n'],
    ["jsonl", [[]], ""],
    ["json", [[records[0]], [records[1]]], '[\n{"class":"Article","id":"a1","properties":{"title":"one\\ntwo"}},\n{"class":"Article","id":"a2","properties":{}}\n]\n'],
    ["json", [[], []], "[]\n"],
    ["csv", [records], 'id,title,meta,tags,words\r\na1,"one\ntwo",,,\r\na2,,,,\r\n'],
  ] as const)("%s over pages %j", (format, pages, expected) => {
    const writer = exportWriter(format, ARTICLE, false);
    const text = writer.start() + pages.map((page) => writer.page(page)).join("") + writer.end();
    expect(text).toBe(expected);
    if (format === "json") expect(JSON.parse(text)).toEqual(pages.flat());
  });
});

describe("FilePieces", () => {
  it("gives back the pieces in order, also across folds", async () => {
    const file = new FilePieces("text/csv", 8);
    for (const piece of ["abc", "", "defgh", "ij", "klmnopqrst", "é"]) file.add(piece);
    const blob = file.blob();
    expect(blob.type).toBe("text/csv");
    expect(await blob.text()).toBe("abcdefghijklmnopqrsté");
  });
});
