// Reading the export's JSON Lines and JSON array files back into objects for a batch. Both hold one
// record a line in the REST listing's form; a record keeps what an insert can set (class, id,
// properties, vector, vectors, tenant) and drops what the server sets itself (times, _additional).
// A line that cannot be taken stops the import with its number, so nothing is half imported.
import type { ClassRecord, JsonObject, JsonValue } from "../types";
import { isRecord } from "./records";
import { className } from "./schema";
import { STEP_CHARS, type Steps } from "./insertSteps";

const KEPT = ["class", "id", "properties", "vector", "vectors", "tenant"] as const;
// Members the server sets on every record it lists: a record made only of these and the kept ones is
// the export's, and loses nothing by dropping them.
const SERVER_SET = new Set(["creationTimeUnix", "lastUpdateTimeUnix", "_additional", "vectorWeights"]);

export class ImportRefused extends Error {}

export function importedRecord(value: unknown, line: number, cls: ClassRecord | undefined): JsonObject {
  if (!isRecord(value)) throw new ImportRefused(`Line ${line} is not a JSON object.`);
  const current = cls === undefined ? undefined : className(cls);
  for (const name of Object.keys(value)) {
    if (!(KEPT as readonly string[]).includes(name) && !SERVER_SET.has(name)) {
      throw new ImportRefused(`Line ${line} has a member "${name}" that an exported object does not have.`);
    }
  }
  if (value.properties !== undefined && value.properties !== null && !isRecord(value.properties)) {
    throw new ImportRefused(`Line ${line} has properties that are not a JSON object.`);
  }
  if (value.class !== undefined && current !== undefined && value.class !== current) {
    throw new ImportRefused(`Line ${line} is an object of the class ${JSON.stringify(value.class)}, not of ${current}.`);
  }
  const record: JsonObject = {};
  const ofClass = value.class ?? current;
  if (ofClass !== undefined) record.class = ofClass as JsonValue;
  for (const name of KEPT) {
    if (name === "class") continue;
    const member = value[name];
    if (member !== undefined && member !== null) record[name] = member as JsonValue;
    else if (name === "properties") record.properties = {};
  }
  return record;
}

function parsedLine(text: string, line: number): unknown {
  try {
    return JSON.parse(text);
  } catch (failure) {
    throw new ImportRefused(`Line ${line} is not JSON: ${failure instanceof Error ? failure.message : String(failure)}`);
  }
}

// Each line of `text` from `from` on, with its number (1 for the first line of the text), a CR before
// the LF dropped. Yields a turn about every `stepChars` characters.
function* eachLine(text: string, visit: (line: string, number: number) => boolean, stepChars: number): Steps<void> {
  let number = 0;
  let stepEnd = stepChars;
  for (let start = 0; start < text.length; ) {
    const end = text.indexOf("\n", start);
    const stop = end < 0 ? text.length : end;
    number++;
    const line = text.charCodeAt(stop - 1) === 0x0d && stop > start ? text.slice(start, stop - 1) : text.slice(start, stop);
    if (!visit(line, number)) return;
    start = stop + 1;
    if (start >= stepEnd && start < text.length) {
      yield;
      stepEnd = start + stepChars;
    }
  }
}

// JSON Lines: one object a line; blank lines are skipped. Reading stops after `maxRecords` objects.
export function* jsonLinesSteps(text: string, cls: ClassRecord | undefined, maxRecords = Infinity, stepChars: number = STEP_CHARS): Steps<JsonObject[]> {
  const records: JsonObject[] = [];
  yield* eachLine(
    text,
    (line, number) => {
      if (line.trim() === "") return true;
      records.push(importedRecord(parsedLine(line, number), number, cls));
      return records.length < maxRecords;
    },
    stepChars,
  );
  return records;
}

// The export's JSON array: "[" alone on the first line, one record a line (each but the last followed
// by a comma), "]" alone on the last. Only a file whose first record reads as an exported object (with
// class, id and properties) is taken for one; undefined for any other JSON file, which the editor
// takes as it is.
export function* exportedArraySteps(text: string, cls: ClassRecord | undefined, maxRecords = Infinity, stepChars: number = STEP_CHARS): Steps<JsonObject[] | undefined> {
  if (!/^\[\r?\n\{/.test(text) || !isExportedRecord(firstRecordLine(text))) return undefined;
  const records: JsonObject[] = [];
  let closed = false;
  yield* eachLine(
    text,
    (line, number) => {
      if (number === 1) return true;
      if (closed) {
        if (line.trim() !== "") throw new ImportRefused(`Line ${number} follows the end of the array.`);
        return true;
      }
      if (line === "]") {
        closed = true;
        return true;
      }
      const recordText = line.endsWith(",") ? line.slice(0, -1) : line;
      records.push(importedRecord(parsedLine(recordText, number), number, cls));
      return records.length < maxRecords;
    },
    stepChars,
  );
  if (!closed && records.length < maxRecords) throw new ImportRefused("The array is not closed: the file ends before its last line \"]\".");
  return records;
}

function firstRecordLine(text: string): string {
  const start = text.indexOf("{");
  const end = text.indexOf("\n", start);
  const line = text.slice(start, end < 0 ? text.length : end).replace(/\r$/, "");
  return line.endsWith(",") ? line.slice(0, -1) : line;
}

function isExportedRecord(line: string): boolean {
  try {
    const value: unknown = JSON.parse(line);
    return isRecord(value) && "class" in value && "id" in value && "properties" in value;
  } catch {
    return false;
  }
}
