// The order of a Browse listing: the server's own order, or one property ascending or descending. The
// "Sort by" select offers the properties a server can sort on; each road writes the same order in its
// own form (GraphQL `sort`, the REST listing's `sort`/`order`, the gRPC API's `sortBy`).
import type { ClassRecord } from "../types";
import { firstDataType, propertiesOf } from "./schema";
import { isGraphqlName } from "./graphqlName";

export interface SortOrder {
  property: string;
  ascending: boolean;
}

export const DEFAULT_ORDER_TEXT = "Default order";

// Weaviate sorts on values of these types; not on lists, nested objects, geo coordinates, phone numbers,
// blobs or references.
const SORTABLE = new Set(["text", "string", "int", "number", "boolean", "date", "uuid"]);

export function sortablePropertiesOf(cls: ClassRecord | undefined): string[] {
  return propertiesOf(cls)
    .filter((property) => isGraphqlName(property?.name) && SORTABLE.has(firstDataType(property)))
    .map((property) => property.name);
}

export interface SortOption {
  value: string;
  text: string;
}

// The select's value of an order: "" for the default, else "name:asc" or "name:desc".
export function sortValueOf(sort: SortOrder | undefined): string {
  return sort === undefined ? "" : sort.property + (sort.ascending ? ":asc" : ":desc");
}

export function sortOptionsOf(cls: ClassRecord | undefined): SortOption[] {
  const options: SortOption[] = [{ value: "", text: DEFAULT_ORDER_TEXT }];
  for (const property of sortablePropertiesOf(cls)) {
    options.push({ value: sortValueOf({ property, ascending: true }), text: property + " ascending" });
    options.push({ value: sortValueOf({ property, ascending: false }), text: property + " descending" });
  }
  return options;
}

// The order a select value names, when it names a sortable property of the class; else the default
// (a value left from another class sorts nothing).
export function sortOrderOf(value: string, cls: ClassRecord | undefined): SortOrder | undefined {
  const match = /^(.*):(asc|desc)$/.exec(value);
  if (match === null || !sortablePropertiesOf(cls).includes(match[1])) return undefined;
  return { property: match[1], ascending: match[2] === "asc" };
}

// `, sort: [{path: ["title"], order: asc}]` after a Get's other arguments.
export function graphqlSortArgument(sort: SortOrder | undefined): string {
  if (sort === undefined) return "";
  return ', sort: [{path: ["' + sort.property + '"], order: ' + (sort.ascending ? "asc" : "desc") + "}]";
}

// `&sort=title&order=asc` in the REST listing's query.
export function restSortParameters(sort: SortOrder | undefined): string {
  if (sort === undefined) return "";
  return "&sort=" + encodeURIComponent(sort.property) + "&order=" + (sort.ascending ? "asc" : "desc");
}

export function grpcSortBy(sort: SortOrder): { path: string[]; ascending: boolean }[] {
  return [{ path: [sort.property], ascending: sort.ascending }];
}
