// The objects table: its columns and the one-line text of each cell.
import type { ClassRecord } from "../types";
import { compactJson } from "./prettyJson";
import { classNamed } from "./schema";
import { searchableProperties } from "./searchQuery";

// Longer values are cut here (in characters, not UTF-16 units) and end in "…".
export const CELL_LIMIT = 80;

// The columns after the id: the properties a search would select, of the class the list came from
// (not the rail's current one, which may have changed since).
export function tableColumns(classes: readonly ClassRecord[], listClassName: string): string[] {
  return searchableProperties(classNamed(classes, listClassName));
}

function fullText(value: unknown): string {
  if (value === undefined) return "";
  if (typeof value === "string") return value;
  return compactJson(value);
}

// A value on one line: text as it is, objects and arrays as compact JSON, nothing for a property the
// object lacks. Each line break (CR LF counting as one) shows as "↵". The text is walked only as far
// as the cut, so a long value costs no more than a short one.
export function cellText(value: unknown): string {
  const text = fullText(value);
  let shown = "";
  let count = 0;
  let afterCr = false;
  for (const char of text) {
    const lineFeedOfCrLf = afterCr && char === "\n";
    afterCr = char === "\r";
    if (lineFeedOfCrLf) continue;
    if (count === CELL_LIMIT) return shown + "…";
    shown += char === "\n" || char === "\r" ? "↵" : char;
    count++;
  }
  return shown;
}
