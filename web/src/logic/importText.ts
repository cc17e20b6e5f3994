// The editor text for an imported file: a CSV file (".csv" in any letter case) becomes row objects typed
// by the class, the first one in object mode and all of them in batch mode; any other file is taken as it is.
import type { ClassRecord, InsertMode } from "../types";
import { parseCsvTable } from "./csv";
import { prettyCsvRows, prettyFirstCsvRow } from "./csvJson";

export function isCsvFileName(name: string): boolean {
  return name.toLowerCase().endsWith(".csv");
}

export function importedEditorText(fileName: string, text: string, mode: InsertMode, cls: ClassRecord | undefined): string {
  if (!isCsvFileName(fileName)) return text;
  // Object mode needs the first row only: reading stops after it.
  if (mode === "object") return prettyFirstCsvRow(parseCsvTable(text, cls, 1));
  return prettyCsvRows(parseCsvTable(text, cls));
}
