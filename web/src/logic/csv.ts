// CSV text to row objects: the first record names the columns, each later record becomes one object
// whose members are typed by the current class. Total: any text gives a list, possibly empty.
import type { ClassRecord, JsonObject, JsonValue } from "../types";
import { csvRecordSteps } from "./csvRecords";
import { allAtOnce, STEP_CHARS, type Steps } from "./insertSteps";
import { columnDataTypes, converterFor } from "./csvTyping";

export interface CsvTable {
  // The distinct member names, in the order of their first header cell.
  columns: string[];
  rows: JsonObject[];
}

export interface CsvRowBuilder {
  columns: string[];
  row(cells: readonly string[]): JsonObject;
}

// Header names lose white space at both ends (a byte-order mark counts as white space); cells are kept
// as they are. Cells beyond the header are ignored; missing and empty cells write no member. A repeated
// header name keeps its first position and takes the last non-empty cell.
export function csvRowBuilder(header: readonly string[], cls: ClassRecord | undefined): CsvRowBuilder {
  const names = header.map((cell) => cell.trim());
  const converters: ((cell: string) => JsonValue)[] = columnDataTypes(names, cls).map(converterFor);
  return {
    columns: [...new Set(names)],
    row(cells) {
      const row: JsonObject = {};
      const count = names.length < cells.length ? names.length : cells.length;
      for (let column = 0; column < count; column++) {
        const cell = cells[column];
        if (cell === "") continue;
        const name = names[column];
        if (name === "__proto__") {
          // An assignment would set the prototype instead of adding a member.
          Object.defineProperty(row, name, { value: converters[column](cell), enumerable: true, writable: true, configurable: true });
        } else {
          row[name] = converters[column](cell);
        }
      }
      return row;
    },
  };
}

// Reading stops once `maxRows` rows are built (object mode needs the first one only). Rows are built as
// their records are read, in the reader's steps of about `stepChars` characters.
export function* csvTableSteps(text: string, cls: ClassRecord | undefined, maxRows = Infinity, stepChars: number = STEP_CHARS): Steps<CsvTable> {
  const rows: JsonObject[] = [];
  let builder: CsvRowBuilder | undefined;
  yield* csvRecordSteps(
    text,
    (cells) => {
      if (builder === undefined) builder = csvRowBuilder(cells, cls);
      else rows.push(builder.row(cells));
      return rows.length < maxRows;
    },
    stepChars,
  );
  return { columns: builder?.columns ?? [], rows };
}

export function parseCsvTable(text: string, cls: ClassRecord | undefined, maxRows = Infinity): CsvTable {
  return allAtOnce(csvTableSteps(text, cls, maxRows, Infinity));
}

export function parseCsv(text: string, cls: ClassRecord | undefined): JsonObject[] {
  return parseCsvTable(text, cls).rows;
}
