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
    const index = state.def.class.toLowerCase();
    const prefix =
      args.nearText || args.nearVector || args.nearObject
        ? `explorer: get class: vector search: object vector search at index ${index}`
        : args.bm25 || args.hybrid
          ? `explorer: get class: vector search: object search at index ${index}`
          : `explorer: list class: search: object search at index ${index}`;
    throw new SearchError(`${prefix}: ${e.message}`);
  }
}
