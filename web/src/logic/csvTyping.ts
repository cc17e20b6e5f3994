// Typing CSV cells by the data type of the property a column is named after.
import type { ClassRecord, JsonValue } from "../types";
import { propertiesOf, propertyDataType } from "./schema";

export type CellConverter = (cell: string) => JsonValue;

// The leading integer: white space skipped, an optional sign, the longest run of decimal digits;
// whatever follows is ignored. No digits gives null.
function toInt(cell: string): JsonValue {
  const value = parseInt(cell, 10);
  return Number.isFinite(value) ? value : null;
}

// The whole cell, trimmed, as a decimal number or an unsigned 0x / 0o / 0b integer; blanks only give 0.
// Anything else, and anything too large to be finite, gives null.
function toNumber(cell: string): JsonValue {
  const value = Number(cell);
  return Number.isFinite(value) ? value : null;
}

function toBoolean(cell: string): JsonValue {
  return cell.toLowerCase() === "true";
}

// Array types stay lists of texts, also for int[] or boolean[]: the cell split at every "|", each part trimmed.
function toTextList(cell: string): JsonValue {
  const parts = cell.split("|");
  for (let index = 0; index < parts.length; index++) parts[index] = parts[index].trim();
  return parts;
}

function asText(cell: string): JsonValue {
  return cell;
}

export function converterFor(dataType: string): CellConverter {
  if (dataType === "int") return toInt;
  if (dataType === "number") return toNumber;
  if (dataType === "boolean") return toBoolean;
  if (dataType.endsWith("[]")) return toTextList;
  return asText;
}

// The data type of each column: that of the class's property named exactly like the header (letter case
// counts), "text" for a column that names no property and for every column without a class.
export function columnDataTypes(header: readonly string[], cls: ClassRecord | undefined): string[] {
  const types = new Map<string, string>();
  for (const property of propertiesOf(cls)) {
    if (typeof property !== "object" || property === null) continue;
    // A repeated name takes the last property's type, as its default does in the insert template.
    types.set(String(property.name), propertyDataType(property));
  }
  return header.map((name) => types.get(name) ?? "text");
}
