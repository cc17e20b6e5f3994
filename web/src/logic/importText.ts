// The editor text for an imported file: a CSV file (".csv" in any letter case) becomes row objects typed
// by the class, a JSON Lines file (".jsonl") and the export's JSON array (".json") their objects, the
// first one in object mode and all of them in batch mode; any other file is taken as it is. A line of
// JSON Lines or of the export's array that cannot be taken fails the import (ImportRefused).
// A large file is read and written in steps with a turn for the page between them (insertSteps.ts), and
// the text comes with its line starts, so the editor need not scan it again when it redraws.
import type { ClassRecord, InsertMode } from "../types";
import { csvTableSteps } from "./csv";
import { csvRowsTextSteps, prettyFirstCsvRow } from "./csvJson";
import type { EditorText } from "./insertChunks";
import { STEP_CHARS, type Steps } from "./insertSteps";
import { lineStarts } from "./textLines";
import { editorTextSteps } from "./insertChunks";
import { exportedArraySteps, jsonLinesSteps } from "./importRecords";
import { prettyJson } from "./prettyJson";

export function isCsvFileName(name: string): boolean {
  return name.toLowerCase().endsWith(".csv");
}

function withLineStarts(text: string): EditorText {
  return { text, lineStarts: lineStarts(text) };
}

export function* importedEditorText(
  fileName: string,
  text: string,
  mode: InsertMode,
  cls: ClassRecord | undefined,
  stepChars: number = STEP_CHARS,
): Steps<EditorText> {
  const lower = fileName.toLowerCase();
  if (lower.endsWith(".jsonl") || lower.endsWith(".json")) {
    const maxRecords = mode === "object" ? 1 : Infinity;
    const records = lower.endsWith(".jsonl")
      ? yield* jsonLinesSteps(text, cls, maxRecords, stepChars)
      : yield* exportedArraySteps(text, cls, maxRecords, stepChars);
    if (records === undefined) return withLineStarts(text);
    if (mode === "object") return withLineStarts(prettyJson(records[0] ?? {}));
    return yield* editorTextSteps(records, false, stepChars);
  }
  if (!isCsvFileName(fileName)) return withLineStarts(text);
  // Object mode needs the first row only: reading stops after it.
  if (mode === "object") return withLineStarts(prettyFirstCsvRow(yield* csvTableSteps(text, cls, 1, stepChars)));
  const table = yield* csvTableSteps(text, cls, Infinity, stepChars);
  if (text.length >= stepChars) yield;
  return yield* csvRowsTextSteps(table, stepChars);
}
