// Browsing page by page, and the count above the cards.
//
// The pages seen so far are a stack of cursors: the first page's is "", each later page's is the id of
// the last object of the page before it (the listing's `after`). Next pushes, Previous pops, so going
// back needs no request of its own beyond listing that page again.
//
// A filtered listing cannot use the cursor (Weaviate does not combine `after` with a filter): it pages
// by offset, and the same stack holds each page's offset instead, so Previous and the range text work
// alike.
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

// The offset of the page on top of the stack, for a filtered listing.
export function pageOffset(cursors: readonly string[], limit: number): number {
  return Math.max(0, cursors.length - 1) * limit;
}

export function nextOffsetCursors(cursors: readonly string[], limit: number): readonly string[] {
  return [...cursors, String(pageOffset(cursors, limit) + limit)];
}

export const FILTERED_LISTING_NEEDS_GRAPHQL =
  "Filtering without a search needs GraphQL, which this server has switched off. Add a keyword search, or remove the filters.";

export const FILTERED_LISTING_FORBIDDEN =
  "Filtering without a search needs GraphQL, which refused this API key's role. Add a keyword search, or remove the filters.";

// A filtered page that lies beyond the most a server lists (offset plus limit at most its
// QUERY_MAXIMUM_RESULTS, 10,000 by default) is said plainly instead of the raw GraphQL error, in the
// words of the listing or of an export.
export function filteredPageFailure(failure: unknown, reading: "listing" | "export" = "listing"): unknown {
  if (!(failure instanceof Error)) return failure;
  // GraphQL says so in its errors, the gRPC API in the reason of its refusal.
  const detail = (failure as { detail?: unknown }).detail;
  if (!(failure.message + " " + (typeof detail === "string" ? detail : "")).includes("query maximum results exceeded")) return failure;
  return new Error(
    reading === "listing"
      ? "This page lies beyond the most objects the server lists for a filter (QUERY_MAXIMUM_RESULTS). Narrow the filters to reach the objects after it."
      : "The server lists no more objects for a filter (QUERY_MAXIMUM_RESULTS). Narrow the filters, or export without them.",
  );
}

// "Objects 21–40" for the second page of twenty.
export function pageRangeText(cursors: readonly string[], limit: number, shown: number): string {
  const before = (cursors.length - 1) * limit;
  return shown === 0 ? "No objects" : "Objects " + (before + 1) + "–" + (before + shown);
}

function grouped(count: number): string {
  return String(count).replace(/\B(?=(\d{3})+$)/g, ",");
}

// "1,234 objects", "1 object", "0 objects".
export function objectCountText(count: number): string {
  return grouped(count) + (count === 1 ? " object" : " objects");
}

// The count line of a search: the hits shown, never the class's count. "10 results", "1 result".
export function resultCountText(hits: number): string {
  return grouped(hits) + (hits === 1 ? " result" : " results");
}

// Whether a page may follow the one shown: it was full, and the count (when known) says that objects
// lie beyond it. A server answers a cursor past the end with an empty page, so a full last page must
// not offer Next.
export function mayHaveNextPage(cursors: readonly string[], limit: number, shown: number, count: number | null): boolean {
  if (shown < limit) return false;
  return count === null || pageOffset(cursors, limit) + shown < count;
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
