// Ordering objects by property values (REST `sort`/`order`, GraphQL `sort`).

import { ClassState, StoredObject } from "../db/store.js";
import { dateMillis } from "../db/values.js";
import { own } from "../own.js";

export interface SortKey {
  path: string;
  desc: boolean;
}

function sortValue(state: ClassState, obj: StoredObject, path: string): number | string | undefined {
  if (path === "_id") return obj.id;
  if (path === "_creationTimeUnix") return obj.creationTimeUnix;
  if (path === "_lastUpdateTimeUnix") return obj.lastUpdateTimeUnix;
  const v = own(obj.properties, path);
  if (v === undefined || v === null) return undefined;
  const type = state.def.properties?.find((p) => p.name === path)?.dataType[0];
  if (type === "date") return dateMillis(String(v));
  if (typeof v === "boolean") return v ? 1 : 0;
  if (typeof v === "number" || typeof v === "string") return v;
  if (Array.isArray(v)) return v.length ? String(v[0]) : undefined;
  return JSON.stringify(v);
}

/** Compares two objects by the keys in turn; absent values come first in ascending order; ties go by id. */
export function compareForSort(state: ClassState, a: StoredObject, b: StoredObject, keys: SortKey[]): number {
  for (const { path, desc } of keys) {
    const x = sortValue(state, a, path);
    const y = sortValue(state, b, path);
    let c = 0;
    if (x === undefined && y !== undefined) c = -1;
    else if (x !== undefined && y === undefined) c = 1;
    else if (x !== undefined && y !== undefined) c = x < y ? -1 : x > y ? 1 : 0;
    if (c !== 0) return desc ? -c : c;
  }
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}
