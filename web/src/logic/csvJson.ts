// The editor text of imported CSV rows, in the editor's pretty form (two blanks per level, one member or
// element per line, "{}" and "[]" when empty), members in header order.
import type { JsonObject, JsonValue } from "../types";
import type { CsvTable } from "./csv";
import { editorTextSteps, type EditorText } from "./insertChunks";
import { joinedLineStarts } from "./insertLines";
import { STEP_CHARS, type Steps } from "./insertSteps";

// A JavaScript object lists integer-like keys (a column "2024") before all others, so JSON.stringify
// would move such a column to the front. Only then are the rows written member by member, which is
// several times slower than the built-in writer on large files.
function isArrayIndex(name: string): boolean {
  return /^(?:0|[1-9][0-9]{0,9})$/.test(name) && Number(name) < 4294967295;
}

function valueText(value: JsonValue, indent: string): string {
  if (typeof value === "string") return JSON.stringify(value);
  if (Array.isArray(value)) {
    if (value.length === 0) return "[]";
    const inner = indent + "  ";
    let text = "[\n" + inner + valueText(value[0], inner);
    for (let index = 1; index < value.length; index++) text += ",\n" + inner + valueText(value[index], inner);
    return text + "\n" + indent + "]";
  }
  if (typeof value === "object" && value !== null) return membersText(value, Object.keys(value), indent);
  return JSON.stringify(value) ?? "null";
}

function membersText(object: JsonObject, names: readonly string[], indent: string): string {
  const inner = indent + "  ";
  let text = "";
  for (const name of names) {
    if (!Object.prototype.hasOwnProperty.call(object, name)) continue;
    text += (text === "" ? "{\n" : ",\n") + inner + JSON.stringify(name) + ": " + valueText(object[name], inner);
  }
  return text === "" ? "{}" : text + "\n" + indent + "}";
}

const ROW_SEPARATOR = ",\n";

// Member by member, in column order, in pieces of about `stepChars` characters that join as the rows
// do; the text comes with its line starts, found piece by piece.
export function* writeCsvRowSteps(table: CsvTable, stepChars: number = STEP_CHARS): Steps<EditorText> {
  const { rows, columns } = table;
  if (rows.length === 0) return { text: "[]", lineStarts: new Uint32Array(1) };
  const pieces: string[] = [];
  const lines = joinedLineStarts(ROW_SEPARATOR);
  let parts: string[] = [];
  let written = 0;
  for (let index = 0; index < rows.length; index++) {
    const part = "  " + membersText(rows[index], columns, "  ");
    parts.push(part);
    written += part.length;
    const last = index === rows.length - 1;
    if (written < stepChars && !last) continue;
    const piece = (pieces.length === 0 ? "[\n" : "") + parts.join(ROW_SEPARATOR) + (last ? "\n]" : "");
    pieces.push(piece);
    lines.add(piece);
    parts = [];
    written = 0;
    if (!last) yield;
  }
  const text = pieces.join(ROW_SEPARATOR);
  if (text.length >= stepChars) yield;
  return { text, lineStarts: lines.starts() };
}

// All rows as one array, in steps. The built-in writer keeps the members in header order unless a
// column name is integer-like.
export function csvRowsTextSteps(table: CsvTable, stepChars: number = STEP_CHARS): Steps<EditorText> {
  return table.columns.some(isArrayIndex) ? writeCsvRowSteps(table, stepChars) : editorTextSteps(table.rows, false, stepChars);
}

// The first row alone, or "{}" when there is none.
export function prettyFirstCsvRow(table: CsvTable): string {
  return table.rows.length === 0 ? "{}" : membersText(table.rows[0], table.columns, "");
}
