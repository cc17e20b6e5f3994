import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { parseCsv, parseCsvTable } from "./csv";
import { csvRecords } from "./csvRecords";
import { csvRowsTextSteps, prettyFirstCsvRow, writeCsvRowSteps } from "./csvJson";
import { importedEditorText as importSteps } from "./importText";
import { allAtOnce } from "./insertSteps";

// Every row written in one step.
const prettyCsvRows = (table: Parameters<typeof csvRowsTextSteps>[0]) => allAtOnce(csvRowsTextSteps(table, Infinity)).text;
import type { InsertMode } from "../types";

const importedEditorText = (name: string, text: string, mode: InsertMode, cls: ClassRecord) => allAtOnce(importSteps(name, text, mode, cls)).text;

const ARTICLE: ClassRecord = {
  class: "Article",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "wordCount", dataType: ["int"] },
    { name: "score", dataType: ["number"] },
    { name: "published", dataType: ["boolean"] },
    { name: "tags", dataType: ["text[]"] },
  ],
};

// File text -> row objects, for the class above. "·" in the worked examples is a blank here.
const ROWS: [string, string, unknown[]][] = [
  [
    "typed columns",
    "title,wordCount,score,published\nHello,12,3.5,TRUE\nWorld,7.9,abc,yes\n",
    [
      { title: "Hello", wordCount: 12, score: 3.5, published: true },
      { title: "World", wordCount: 7, score: null, published: false },
    ],
  ],
  ["CR LF, no final line break", "title,wordCount\r\nA,1\r\nB,2", [{ title: "A", wordCount: 1 }, { title: "B", wordCount: 2 }]],
  ["CR alone", "title,wordCount\rA,1\rB,2\r", [{ title: "A", wordCount: 1 }, { title: "B", wordCount: 2 }]],
  ["empty lines skipped", "title\n\n\nA\n\r\n\nB\n", [{ title: "A" }, { title: "B" }]],
  ["short record", "title,wordCount,score\nOnly\n", [{ title: "Only" }]],
  ["cells beyond the header ignored", "title\nA,B,C\n", [{ title: "A" }]],
  ["header trimmed", " title , wordCount \nA,5\n", [{ title: "A", wordCount: 5 }]],
  [
    "cells not trimmed",
    "title,wordCount,score,published\n , 42 , 1e3 , true\n",
    [{ title: " ", wordCount: 42, score: 1000, published: false }],
  ],
  ["number of blanks is 0", "score\n  \n", [{ score: 0 }]],
  ["unknown column is text", "foo,title\n1,2\n", [{ foo: "1", title: "2" }]],
  ["header only", "title,wordCount\n", []],
  ["empty file", "", []],
  ["line breaks only", "\n\r\n\r\r\n\n", []],
  ["a lone comma gives an empty object", "title,score\n,\n", [{}]],
  ["repeated header: later non-empty cell wins", "title,title\nA,B\nC,\n", [{ title: "B" }, { title: "C" }]],
  ["empty header name", "title,\nA,B\n", [{ title: "A", "": "B" }]],
  [
    "int: leading integer",
    "wordCount\n12.7\n+5\n0x1A\n1e3\nabc\n",
    [{ wordCount: 12 }, { wordCount: 5 }, { wordCount: 0 }, { wordCount: 1 }, { wordCount: null }],
  ],
  [
    "number: prefixes, points, overflow",
    "score\n0x10\n0o17\n0b101\n-0x10\n.5\n5.\n1e400\n",
    [{ score: 16 }, { score: 15 }, { score: 5 }, { score: null }, { score: 0.5 }, { score: 5 }, { score: null }],
  ],
  [
    "boolean: exactly true in any case",
    "published\nTrue\nfalse\n1\n true\n",
    [{ published: true }, { published: false }, { published: false }, { published: false }],
  ],
  ["text of blanks kept", "title\n   \nA\n", [{ title: "   " }, { title: "A" }]],
  ["array column split and trimmed", "title,tags\nHello,a| b |c\nWorld,\n", [{ title: "Hello", tags: ["a", "b", "c"] }, { title: "World" }]],
  [
    "quoted commas and doubled quotes",
    'title,tags\n"Hello, world","x|y"\n"He said ""hi""",z\n',
    [
      { title: "Hello, world", tags: ["x", "y"] },
      { title: 'He said "hi"', tags: ["z"] },
    ],
  ],
  ["empty parts stay", "tags\na||b\n|\n", [{ tags: ["a", "", "b"] }, { tags: ["", ""] }]],
  ["line break inside quotes", 'title,score\n"line1\nline2",5\n', [{ title: "line1\nline2", score: 5 }]],
  ["quotes in the middle of a cell", 'title\nab"c,d"e\n', [{ title: "abc,de" }]],
  ["unclosed quote runs to the end", 'title\n"abc\ndef', [{ title: "abc\ndef" }]],
  ["unclosed quote keeps the final line break", 'title\n"abc\ndef\n', [{ title: "abc\ndef\n" }]],
  ["a lone empty quoted cell is an empty line", 'title\n""\nA\n', [{ title: "A" }]],
  ["byte-order mark before the header", "\uFEFFtitle,wordCount\nA,3\n", [{ title: "A", wordCount: 3 }]],
  ["int[] cells stay texts", "tags\n1|2|3\n", [{ tags: ["1", "2", "3"] }]],
  ["a column named __proto__ is a member", "__proto__,title\nx,A\n", [JSON.parse('{"__proto__":"x","title":"A"}')]],
];

describe("parseCsv", () => {
  it.each(ROWS)("%s", (_name, text, rows) => {
    expect(parseCsv(text, ARTICLE)).toStrictEqual(rows);
  });

  it("types every column as text without a current class", () => {
    expect(parseCsv("wordCount,published\n5,true\n", undefined)).toStrictEqual([{ wordCount: "5", published: "true" }]);
  });

  it("matches header names exactly, letter case included", () => {
    expect(parseCsv("WordCount,wordcount\n5,6\n", ARTICLE)).toStrictEqual([{ WordCount: "5", wordcount: "6" }]);
  });

  it("keeps the column order of the header, also for integer-like names", () => {
    const table = parseCsvTable("title,2024,score\nA,x,1\n", ARTICLE);
    expect(table.columns).toStrictEqual(["title", "2024", "score"]);
    expect(prettyCsvRows(table)).toBe('[\n  {\n    "title": "A",\n    "2024": "x",\n    "score": 1\n  }\n]');
  });

  it("stops after the rows asked for", () => {
    expect(parseCsvTable("title\nA\nB\nC\n", ARTICLE, 1).rows).toStrictEqual([{ title: "A" }]);
  });
});

describe("csvRecords", () => {
  it.each([
    ["a,b\r\nc,d", [["a", "b"], ["c", "d"]]],
    ['"a""",b', [['a"', "b"]]],
    ['"",""', [["", ""]]],
    [",\n,", [["", ""], ["", ""]]],
    ['x"y""z"', [['xy"z']]],
    ['"a\r\nb"', [["a\r\nb"]]],
    ['"abc""', [['abc"']]],
  ])("%j", (text, records) => {
    expect(csvRecords(text)).toStrictEqual(records);
  });
});

describe("editor text of a CSV import", () => {
  it("gives the first row, pretty-printed, in object mode", () => {
    const text = "title,wordCount,tags\nHello,12,a|b|c\nSecond,1,\n";
    expect(importedEditorText("articles.csv", text, "object", ARTICLE)).toBe(
      '{\n  "title": "Hello",\n  "wordCount": 12,\n  "tags": [\n    "a",\n    "b",\n    "c"\n  ]\n}',
    );
  });

  it("gives every row in batch mode, empty objects on one line", () => {
    const text = "title,score\nA,1.5\n,\n";
    expect(importedEditorText("a.csv", text, "batch", ARTICLE)).toBe(
      '[\n  {\n    "title": "A",\n    "score": 1.5\n  },\n  {}\n]',
    );
  });

  it.each([
    ["object", "{}"],
    ["batch", "[]"],
  ] as const)("gives %s mode's empty form for a header alone", (mode, expected) => {
    expect(importedEditorText("only-header.CSV", "title,score\n", mode, ARTICLE)).toBe(expected);
  });

  it.each(["DATA.CSV", "data.Csv"])("parses %s as CSV", (name) => {
    expect(importedEditorText(name, "title\nA\n", "batch", ARTICLE)).toBe('[\n  {\n    "title": "A"\n  }\n]');
  });

  it.each(["data.csv.txt", "data.tsv", "rows.json", "csv"])("places %s unchanged", (name) => {
    const text = "title\nA\n  not json {";
    expect(importedEditorText(name, text, "batch", ARTICLE)).toBe(text);
  });

  it("writes non-ASCII as it is and escapes only what JSON needs", () => {
    expect(prettyFirstCsvRow(parseCsvTable('title\n"Größe ""x""\ttab"\n', ARTICLE))).toBe('{\n  "title": "Größe \\"x\\"\\ttab"\n}');
  });

  it("writes the same text member by member as the built-in writer when no name is integer-like", () => {
    const table = parseCsvTable('title,tags,score,published,wordCount\n"a\nb",x| y,1e3,true,-0\n,,,,\nz,,0x10,no,7\n', ARTICLE);
    expect(allAtOnce(writeCsvRowSteps(table)).text).toBe(JSON.stringify(table.rows, null, 2));
  });
});
