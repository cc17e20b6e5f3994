import { describe, expect, it } from "vitest";
import fc from "fast-check";
import type { ClassRecord } from "../types";
import { csvRecords } from "./csvRecords";
import { parseCsv, parseCsvTable } from "./csv";
import { csvRowsTextSteps, writeCsvRowSteps } from "./csvJson";
import { allAtOnce } from "./insertSteps";

// Every row written in one step.
const prettyCsvRows = (table: Parameters<typeof csvRowsTextSteps>[0]) => allAtOnce(csvRowsTextSteps(table, Infinity)).text;

// The reading rules walked one character at a time, as plainly as they can be written. The reader
// under test takes shortcuts (indexOf, slices) and must agree with this on every text.
function modelRecords(text: string): string[][] {
  const records: string[][] = [];
  let record: string[] = [];
  let cell = "";
  let quoted = false;
  for (let index = 0; index < text.length; index++) {
    const char = text[index];
    if (quoted) {
      if (char === '"' && text[index + 1] === '"') {
        cell += '"';
        index++;
      } else if (char === '"') {
        quoted = false;
      } else {
        cell += char;
      }
    } else if (char === '"') {
      quoted = true;
    } else if (char === ",") {
      record.push(cell);
      cell = "";
    } else if (char === "\n" || char === "\r") {
      if (cell !== "" || record.length > 0) {
        record.push(cell);
        records.push(record);
        record = [];
        cell = "";
      }
      if (char === "\r" && text[index + 1] === "\n") index++;
    } else {
      cell += char;
    }
  }
  if (cell !== "" || record.length > 0) {
    record.push(cell);
    records.push(record);
  }
  return records;
}

const CLASS: ClassRecord = {
  class: "Row",
  properties: [
    { name: "a", dataType: ["int"] },
    { name: "b", dataType: ["number"] },
    { name: "c", dataType: ["boolean"] },
    { name: "d", dataType: ["text[]"] },
    { name: "e", dataType: ["text"] },
  ],
};

const csvChar = fc.constantFrom("a", "b", "c", "d", "e", "1", "x", " ", ",", ",", '"', '"', "\r", "\n", "\n", "|", "\uFEFF", "\uFFFD", "é", "😀", "\t", ".");
const csvLikeText = fc.string({ unit: csvChar, maxLength: 200 });
// What a file of arbitrary bytes becomes after UTF-8 decoding with replacement characters.
const decodedBytes = fc.uint8Array({ maxLength: 200 }).map((bytes) => new TextDecoder().decode(bytes));
const anyText = fc.oneof(csvLikeText, decodedBytes, fc.string({ maxLength: 100 }));

const cellText = fc.string({ unit: csvChar, maxLength: 12 });
const lineEnd = fc.constantFrom("\n", "\r\n", "\r");

// A cell written the proper way: quoted, with quotes doubled, when it holds a separator or a quote.
function writeCell(cell: string, always: boolean): string {
  return always || /[",\r\n]/.test(cell) ? '"' + cell.replaceAll('"', '""') + '"' : cell;
}

// A record that is one empty cell reads as an empty line and is skipped, however it is written.
const table = fc.array(
  fc.array(cellText, { minLength: 1, maxLength: 6 }).filter((cells) => !(cells.length === 1 && cells[0] === "")),
  { maxLength: 12 },
);

describe("CSV reading on any text", () => {
  it("never throws and reads exactly the records the rules give", () => {
    fc.assert(
      fc.property(anyText, (text) => {
        expect(csvRecords(text)).toStrictEqual(modelRecords(text));
        expect(Array.isArray(parseCsv(text, CLASS))).toBe(true);
        expect(Array.isArray(parseCsv(text, undefined))).toBe(true);
      }),
      { numRuns: 2000 },
    );
  });

  it("gives one row object per record after the header", () => {
    fc.assert(
      fc.property(anyText, (text) => {
        const records = modelRecords(text);
        expect(parseCsv(text, CLASS)).toHaveLength(Math.max(records.length - 1, 0));
      }),
      { numRuns: 500 },
    );
  });
});

describe("CSV quoting round trip", () => {
  it("reads back the cells of a table written with proper quoting", () => {
    fc.assert(
      fc.property(table, lineEnd, fc.boolean(), fc.boolean(), (rows, end, always, finalEnd) => {
        const text = rows.map((cells) => cells.map((cell) => writeCell(cell, always)).join(",")).join(end) + (finalEnd ? end : "");
        expect(csvRecords(text)).toStrictEqual(rows);
      }),
      { numRuns: 1000 },
    );
  });

  it("turns each data record into an object of its non-empty cells, without a class", () => {
    const names = fc.uniqueArray(fc.stringMatching(/^[a-z][a-z0-9]{0,5}$/), { minLength: 1, maxLength: 5 });
    fc.assert(
      fc.property(names, table, lineEnd, (header, rows, end) => {
        const text = [header, ...rows].map((cells) => cells.map((cell) => writeCell(cell, false)).join(",")).join(end);
        const expected = rows.map((cells) => {
          const row: Record<string, string> = {};
          header.forEach((name, column) => {
            const cell = cells[column] ?? "";
            if (cell !== "") row[name] = cell;
          });
          return row;
        });
        expect(parseCsv(text, undefined)).toStrictEqual(expected);
      }),
      { numRuns: 500 },
    );
  });
});

describe("editor text of rows", () => {
  it("reads back as the same rows, and matches the built-in writer when no name is integer-like", () => {
    fc.assert(
      fc.property(csvLikeText, (text) => {
        const parsed = parseCsvTable(text, CLASS);
        expect(JSON.parse(prettyCsvRows(parsed))).toStrictEqual(JSON.parse(JSON.stringify(parsed.rows)));
        if (!parsed.columns.some((name) => /^(0|[1-9][0-9]*)$/.test(name))) {
          expect(allAtOnce(writeCsvRowSteps(parsed)).text).toBe(JSON.stringify(parsed.rows, null, 2));
        }
      }),
      { numRuns: 1000 },
    );
  });
});
