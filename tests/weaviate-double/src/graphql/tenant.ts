// The tenant of a GraphQL class query. A refusal (a resolver error of its class) is worded as the search
// that meets it wraps it: a plain listing, a keyword search, a vector search, or (unwrapped) a count.

import { WriteError, resolveTenant } from "../db/objects.js";
import { ClassState } from "../db/store.js";
import { SearchError } from "../search/errors.js";

export function shardOf(state: ClassState, args: Record<string, unknown>, road: "get" | "aggregate"): string {
  try {
    return resolveTenant(state, (args.tenant as string | null | undefined) ?? undefined);
  } catch (e) {
    if (!(e instanceof WriteError)) throw e;
    if (road === "aggregate") throw new SearchError(e.message);
    throw new SearchError(`${searchPrefix(state, args)}: ${e.message}`);
  }
}

/** How a Get words a failure of its search: as a plain listing, a keyword search or a vector search. */
export function searchPrefix(state: ClassState, args: { nearText?: unknown; nearVector?: unknown; nearObject?: unknown; bm25?: unknown; hybrid?: unknown }): string {
  const index = state.def.class.toLowerCase();
  if (args.nearText || args.nearVector || args.nearObject) return `explorer: get class: vector search: object vector search at index ${index}`;
  if (args.bm25 || args.hybrid) return `explorer: get class: vector search: object search at index ${index}`;
  return `explorer: list class: search: object search at index ${index}`;
}
