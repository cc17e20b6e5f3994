// CSV text to row objects: the first record names the columns, each later record becomes one object
// whose members are typed by the current class. Total: any text gives a list, possibly empty.
import type { ClassRecord, JsonObject, JsonValue } from "../types";
import { csvRecordSteps } from "./csvRecords";
import { allAtOnce, STEP_CHARS, type Steps } from "./insertSteps";
import { columnDataTypes, converterFor, propertyTypes, toVector } from "./csvTyping";
import { unguardedCell } from "./csvFormula";
import { className } from "./schema";

export interface CsvTable {
  // The distinct member names, in the order of their first header cell.
  columns: string[];
  rows: JsonObject[];
}

export interface CsvRowBuilder {
  columns: string[];
  row(cells: readonly string[]): JsonObject;
}

// Where a column's cells go. With a class, the columns an export writes besides the properties set the
// object itself: "id" its id (never a property: Weaviate reserves the name), "vector" its vector and
// "vectors.<name>" a named vector, unless the class has a property of that name.
type Target = { to: "property" } | { to: "id" } | { to: "vector" } | { to: "vectors"; name: string };

const PROPERTY: Target = { to: "property" };

function targetOf(name: string, types: Map<string, string>): Target {
  if (name === "id") return { to: "id" };
  if (types.has(name)) return PROPERTY;
  if (name === "vector") return { to: "vector" };
  if (name.startsWith("vectors.") && name.length > "vectors.".length) return { to: "vectors", name: name.slice("vectors.".length) };
  return PROPERTY;
}

// Sets a member, also one called __proto__ (an assignment would set the prototype instead).
function setMember(object: JsonObject, name: string, value: JsonValue): void {
  if (name === "__proto__") Object.defineProperty(object, name, { value, enumerable: true, writable: true, configurable: true });
  else object[name] = value;
}

// Header names lose white space at both ends (a byte-order mark counts as white space) and the quote
// that guarded them against formulas; cells are kept as they are. Cells beyond the header are ignored;
// missing and empty cells write no member. A repeated header name keeps its first position and takes
// the last non-empty cell. A file with an id or vector column gives whole objects of the class
// ({class, id, properties, vector, vectors}), so that importing an export keeps ids and vectors and a
// second import replaces the objects instead of copying them; any other file gives plain properties.
export function csvRowBuilder(header: readonly string[], cls: ClassRecord | undefined): CsvRowBuilder {
  const names = header.map((cell) => unguardedCell(cell.trim()));
  const converters: ((cell: string) => JsonValue)[] = columnDataTypes(names, cls).map(converterFor);
  const types = propertyTypes(cls);
  const targets = names.map((name) => (cls === undefined ? PROPERTY : targetOf(name, types)));
  if (cls === undefined || targets.every((target) => target === PROPERTY)) {
    return {
      columns: [...new Set(names)],
      row(cells) {
        const row: JsonObject = {};
        const count = names.length < cells.length ? names.length : cells.length;
        for (let column = 0; column < count; column++) {
          const cell = cells[column];
          if (cell !== "") setMember(row, names[column], converters[column](cell));
        }
        return row;
      },
    };
  }
  const name = className(cls);
  return {
    columns: WHOLE_OBJECT_MEMBERS,
    row(cells) {
      const properties: JsonObject = {};
      let id: JsonValue | undefined;
      let vector: JsonValue | undefined;
      let vectors: JsonObject | undefined;
      const count = names.length < cells.length ? names.length : cells.length;
      for (let column = 0; column < count; column++) {
        const cell = cells[column];
        if (cell === "") continue;
        const target = targets[column];
        if (target.to === "property") setMember(properties, names[column], converters[column](cell));
        else if (target.to === "id") id = cell;
        else if (target.to === "vector") vector = toVector(cell);
        else setMember((vectors ??= {}), target.name, toVector(cell));
      }
      const row: JsonObject = { class: name };
      if (id !== undefined) row.id = id;
      row.properties = properties;
      if (vector !== undefined) row.vector = vector;
      if (vectors !== undefined) row.vectors = vectors;
      return row;
    },
  };
}

const WHOLE_OBJECT_MEMBERS = ["class", "id", "properties", "vector", "vectors"];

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
