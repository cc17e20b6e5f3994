// Typing CSV cells by the data type of the property a column is named after.
import type { ClassRecord, JsonValue } from "../types";
import { isReferenceType, propertiesOf, propertyDataType } from "./schema";
import { unguardedCell } from "./csvFormula";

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

// Split at every "|", each part trimmed; the parts stay texts, also for int[] or boolean[].
function toTextList(cell: string): JsonValue {
  const parts = cell.split("|");
  for (let index = 0; index < parts.length; index++) parts[index] = parts[index].trim();
  return parts;
}

// A cell the export wrote as JSON: an array or an object, compact, from its first character on.
// undefined when the cell is not JSON of that kind.
function jsonOf(cell: string, kind: "array" | "object"): JsonValue | undefined {
  if (cell[0] !== (kind === "array" ? "[" : "{")) return undefined;
  try {
    const value: unknown = JSON.parse(cell);
    if (Array.isArray(value) === (kind === "array") && typeof value === "object" && value !== null) return value as JsonValue;
  } catch {
    // not JSON: the cell is read by the rules for hand-made files
  }
  return undefined;
}

// A list cell the export wrote is a JSON array (numbers stay numbers); any other cell is split at "|".
function toList(cell: string): JsonValue {
  return jsonOf(cell, "array") ?? toTextList(cell);
}

// References are the export's beacon lists; object, geoCoordinates and phoneNumber cells JSON objects.
// A cell that is not such JSON stays text, for the server to judge.
function toReferences(cell: string): JsonValue {
  return jsonOf(cell, "array") ?? cell;
}

function toObject(cell: string): JsonValue {
  return jsonOf(cell, "object") ?? cell;
}

export function toVector(cell: string): JsonValue {
  return jsonOf(cell, "array") ?? cell;
}

const OBJECT_TYPES = new Set(["object", "geoCoordinates", "phoneNumber"]);

export function converterFor(dataType: string): CellConverter {
  if (dataType === "int") return toInt;
  if (dataType === "number") return toNumber;
  if (dataType === "boolean") return toBoolean;
  if (dataType.endsWith("[]")) return toList;
  if (OBJECT_TYPES.has(dataType)) return toObject;
  if (isReferenceType(dataType)) return toReferences;
  // Text of any kind (text, date, uuid, blob) loses the quote that guarded it against formulas.
  return unguardedCell;
}

// The data type of each column: that of the class's property named exactly like the header (letter case
// counts), "text" for a column that names no property and for every column without a class.
export function columnDataTypes(header: readonly string[], cls: ClassRecord | undefined): string[] {
  const types = propertyTypes(cls);
  return header.map((name) => types.get(name) ?? "text");
}

export function propertyTypes(cls: ClassRecord | undefined): Map<string, string> {
  const types = new Map<string, string>();
  for (const property of propertiesOf(cls)) {
    if (typeof property !== "object" || property === null) continue;
    // A repeated name takes the last property's type, as its default does in the insert template.
    types.set(String(property.name), propertyDataType(property));
  }
  return types;
}
