import { describe, expect, it } from "vitest";
import fc from "fast-check";
import type { ClassRecord, InsertMode } from "../types";
import { importedEditorText } from "./importText";
import { parseCsvTable } from "./csv";
import { csvRowsTextSteps, prettyFirstCsvRow } from "./csvJson";
import { csvRecords, csvRecordSteps } from "./csvRecords";
import { allAtOnce, type Steps } from "./insertSteps";

// Every row written in one step.
const prettyCsvRows = (table: Parameters<typeof csvRowsTextSteps>[0]) => allAtOnce(csvRowsTextSteps(table, Infinity)).text;
import { lineStarts } from "./textLines";

const CLASS: ClassRecord = {
  class: "Row",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "count", dataType: ["int"] },
    { name: "score", dataType: ["number"] },
    { name: "done", dataType: ["boolean"] },
    { name: "tags", dataType: ["text[]"] },
  ],
};

// Cells that a step could cut badly: quoted commas, CR, LF and CR LF inside quotes, doubled quotes, a
// quote opening mid-cell, blanks, empty cells and lists.
const CELLS = ['"a, b"', '"say ""hi"""', '"one\r\ntwo"', '"cr\ronly"', '"lf\nonly"', 'x"y,z"w', "plain", "", " 42 ", "0x1F", "a| b |c", '""', "TRUE", "é😀"];

// A deterministic file of `rows` records with mixed line ends; `header` names the columns.
function generatedCsv(header: string, rows: number): string {
  const columns = header.split(",").length;
  let state = 7;
  const next = () => (state = (Math.imul(state, 1103515245) + 12345) >>> 0);
  const lines = [header];
  for (let row = 0; row < rows; row++) {
    const cells = Array.from({ length: columns - (next() % 7 === 0 ? 1 : 0) }, () => CELLS[next() % CELLS.length]);
    lines.push(cells.join(",") + (next() % 11 === 0 ? "\n" : ""));
  }
  return lines.map((line, index) => line + ["\n", "\r\n", "\r"][index % 3]).join("");
}

// The job run to its end, with the number of steps it took.
function stepped<T>(steps: Steps<T>): { value: T; steps: number } {
  let count = 1;
  for (;;) {
    const step = steps.next();
    if (step.done) return { value: step.value, steps: count };
    count++;
  }
}

// Today's one-go result: the whole table parsed, then written at once.
function oneGo(text: string, mode: InsertMode): string {
  return mode === "object" ? prettyFirstCsvRow(parseCsvTable(text, CLASS, 1)) : prettyCsvRows(parseCsvTable(text, CLASS));
}

describe("a large CSV import in steps", () => {
  const plain = generatedCsv("title,count,score,done,tags,other", 20_000);
  // An integer-like column name makes the rows be written member by member.
  const indexed = generatedCsv("title,2024,count,tags", 20_000);

  it.each([
    ["plain columns", 4096, plain],
    ["plain columns", 100_003, plain],
    ["an integer-like column", 4096, indexed],
    ["an integer-like column", 100_003, indexed],
  ])("gives the one-go text and its line starts with %s, in steps of %i characters", (_, stepChars, text) => {
    const { value, steps } = stepped(importedEditorText("rows.csv", text, "batch", CLASS, stepChars));
    expect(steps).toBeGreaterThan(Math.floor(text.length / stepChars));
    expect(value.text).toBe(oneGo(text, "batch"));
    expect(value.lineStarts).toStrictEqual(lineStarts(value.text));
  });

  it("runs a small file in one step", () => {
    const text = generatedCsv("title,count", 20);
    const { value, steps } = stepped(importedEditorText("rows.csv", text, "batch", CLASS));
    expect(steps).toBe(1);
    expect(value.text).toBe(oneGo(text, "batch"));
  });

  it.each([
    ["rows.csv", "object", oneGo(plain, "object")],
    ["rows.json", "batch", plain],
  ] as const)("gives %s in %s mode with its line starts", (name, mode, expected) => {
    const { value } = stepped(importedEditorText(name, plain, mode, CLASS, 4096));
    expect(value.text).toBe(expected);
    expect(value.lineStarts).toStrictEqual(lineStarts(expected));
  });
});

describe("CSV reading in steps of any size", () => {
  const csvChar = fc.constantFrom("a", "1", " ", ",", ",", '"', '"', "\r", "\n", "\n", "|", "x");
  it("reads the records of reading at once, and writes the same text", () => {
    fc.assert(
      fc.property(fc.string({ unit: csvChar, maxLength: 300 }), fc.integer({ min: 1, max: 40 }), (body, stepChars) => {
        const text = "title,count,score,done,tags\n" + body;
        const records: string[][] = [];
        allAtOnce(csvRecordSteps(text, (cells) => void records.push(cells), stepChars));
        expect(records).toStrictEqual(csvRecords(text));
        expect(allAtOnce(importedEditorText("a.csv", text, "batch", CLASS, stepChars)).text).toBe(oneGo(text, "batch"));
      }),
      { numRuns: 1000 },
    );
  });
});
