// The editor text for an imported file: a CSV file (".csv" in any letter case) becomes row objects typed
// by the class, the first one in object mode and all of them in batch mode; any other file is taken as it is.
import type { ClassRecord, InsertMode } from "../types";
import { parseCsvTable } from "./csv";
import { prettyCsvRows, prettyFirstCsvRow } from "./csvJson";

export function isCsvFileName(name: string): boolean {
  return name.toLowerCase().endsWith(".csv");
}

// A turn for the page between the long steps of a large import (reading the records, writing the text),
// so it paints and answers input in between instead of freezing once for their sum.
function givePageATurn(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export async function importedEditorText(
  fileName: string,
  text: string,
  mode: InsertMode,
  cls: ClassRecord | undefined,
): Promise<string> {
  if (!isCsvFileName(fileName)) return text;
  await givePageATurn();
  // Object mode needs the first row only: reading stops after it.
  const table = parseCsvTable(text, cls, mode === "object" ? 1 : Infinity);
  await givePageATurn();
  return mode === "object" ? prettyFirstCsvRow(table) : prettyCsvRows(table);
}
