// A filter that cannot run, and how each road words it. Weaviate checks a filter in stages, and the
// stage decides the words around the message:
//   "schema": the filter does not fit the class (unknown property, wrong value type): a search says it
//             bare, a count as "parse params: extract filters: …";
//   "index":  the property has no index to filter with: a search says it bare (it checks before it
//             runs), a count meets it in the shard ("aggregate: shard <shard>: retrieve doc IDs from searcher: …");
//   "shard":  the shard's searcher refuses a value (only stopwords, a date that is not RFC 3339): a
//             search adds "… object search at index <index>: local shard object search <index>_<shard>: …".

import { ClassState, StoredObject, shardName } from "../db/store.js";
import { SearchError } from "./errors.js";

export type Predicate = (obj: StoredObject) => boolean;
export type FilterStage = "schema" | "index" | "shard";

export const ONLY_STOPWORDS = "invalid search term, only stopwords provided. Stopwords can be configured in class.invertedIndexConfig.stopwords";

export class FilterError extends SearchError {
  constructor(
    message: string,
    readonly stage: FilterStage,
  ) {
    super(message);
  }
}

/** Compiles the i-th clause of an And, Or or Contains…: a refusal in the shard names the clause. */
export function nested<T>(i: number, compile: () => T): T {
  try {
    return compile();
  } catch (e) {
    if (e instanceof FilterError && e.stage === "shard") throw new FilterError(`nested query: nested clause at pos ${i}: ${e.message}`, "shard");
    throw e;
  }
}

/**
 * The message a road gives for a filter that failed. `searchPrefix` is how the search words its own
 * failures ("explorer: list class: search: object search at index article"); a count passes none.
 */
export function filterFailure(e: FilterError, state: ClassState, tenant: string, searchPrefix?: string): string {
  const shard = shardName(state, tenant);
  if (searchPrefix === undefined) {
    if (e.stage === "schema") return `parse params: extract filters: ${e.message}`;
    return `aggregate: shard ${shard}: retrieve doc IDs from searcher: ${e.message}`;
  }
  if (e.stage !== "shard") return e.message;
  return `${searchPrefix}: local shard object search ${state.def.class.toLowerCase()}_${shard}: ${e.message}`;
}

/** Runs a search (with its prefix) or a count (without) and words a filter failure of it for the road. */
export function filtering<T>(state: ClassState, tenant: string, searchPrefix: string | undefined, run: () => T): T {
  try {
    return run();
  } catch (e) {
    if (e instanceof FilterError) throw new SearchError(filterFailure(e, state, tenant, searchPrefix));
    throw e;
  }
}
