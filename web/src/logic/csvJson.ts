// The editor text of imported CSV rows, in the editor's pretty form (two blanks per level, one member or
// element per line, "{}" and "[]" when empty), members in header order.
import type { JsonObject, JsonValue } from "../types";
import type { CsvTable } from "./csv";
import { prettyJson } from "./prettyJson";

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
  return JSON.stringify(value) ?? "null";
}

function rowText(row: JsonObject, columns: readonly string[], indent: string): string {
  const inner = indent + "  ";
  let text = "";
  for (const name of columns) {
    if (!Object.prototype.hasOwnProperty.call(row, name)) continue;
    text += (text === "" ? "{\n" : ",\n") + inner + JSON.stringify(name) + ": " + valueText(row[name], inner);
  }
  return text === "" ? "{}" : text + "\n" + indent + "}";
}

// Member by member, in column order; exported so tests can hold the fast path to the same text.
export function writeCsvRows(table: CsvTable): string {
  const { rows, columns } = table;
  if (rows.length === 0) return "[]";
  const parts = new Array<string>(rows.length);
  for (let index = 0; index < rows.length; index++) parts[index] = "  " + rowText(rows[index], columns, "  ");
  return "[\n" + parts.join(",\n") + "\n]";
}

// All rows as one array.
export function prettyCsvRows(table: CsvTable): string {
  return table.columns.some(isArrayIndex) ? writeCsvRows(table) : prettyJson(table.rows);
}

// The first row alone, or "{}" when there is none.
export function prettyFirstCsvRow(table: CsvTable): string {
  return table.rows.length === 0 ? "{}" : rowText(table.rows[0], table.columns, "");
}
