// Browsing page by page, and the count above the cards.
//
// The pages seen so far are a stack of cursors: the first page's is "", each later page's is the id of
// the last object of the page before it (the listing's `after`). Next pushes, Previous pops, so going
// back needs no request of its own beyond listing that page again.
import type { ObjectRecord } from "../types";
import { cardIdOf } from "./objectCards";

export const FIRST_PAGE: readonly string[] = [""];

// The cursors with the page after the listed objects on top, or none when the last object has no id.
export function nextPageCursors(cursors: readonly string[], objects: readonly ObjectRecord[]): readonly string[] | null {
  const last = objects.length === 0 ? null : cardIdOf(objects[objects.length - 1]);
  return last === null ? null : [...cursors, last];
}

export function previousPageCursors(cursors: readonly string[]): readonly string[] {
  return cursors.length > 1 ? cursors.slice(0, -1) : FIRST_PAGE;
}

// "Objects 21–40" for the second page of twenty.
export function pageRangeText(cursors: readonly string[], limit: number, shown: number): string {
  const before = (cursors.length - 1) * limit;
  return shown === 0 ? "No objects" : "Objects " + (before + 1) + "–" + (before + shown);
}

// "1,234 objects", "1 object", "0 objects".
export function objectCountText(count: number): string {
  const grouped = String(count).replace(/\B(?=(\d{3})+$)/g, ",");
  return grouped + (count === 1 ? " object" : " objects");
}

function member(value: unknown, name: string | number): unknown {
  return typeof value === "object" && value !== null ? (value as Record<string, unknown>)[name] : undefined;
}

function countNumber(value: unknown): number | null {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 ? value : null;
}

// data.Aggregate.<class>[0].meta.count of a GraphQL answer without errors; else none.
export function graphqlCountOf(body: unknown, className: string): number | null {
  if (member(body, "errors") != null) return null;
  const groups = member(member(member(body, "data"), "Aggregate"), className);
  return Array.isArray(groups) ? countNumber(member(member(groups[0], "meta"), "count")) : null;
}

// `count` of a REST aggregate answer.
export function restCountOf(body: unknown): number | null {
  return countNumber(member(body, "count"));
}
