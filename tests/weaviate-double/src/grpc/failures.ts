// The texts of failed reads on the road. A Search fails with the explorer's words for the search it runs
// (the same as a GraphQL Get's); an Aggregate with its own "aggregate: …" and its shard searcher's words.

import { ClassState } from "../db/store.js";
import { resolveTenant, WriteError } from "../db/objects.js";
import { searchPrefix } from "../graphql/tenant.js";
import { SearchError } from "../search/errors.js";
import { filtering } from "../search/filterError.js";
import { rpcFail } from "./errors.js";
import { SearchRequestMsg } from "./messages.js";

/** Who reads: a Search (with the search kinds it asks for, which word its failures) or a count. */
export type Reader = { search: SearchRequestMsg } | "aggregate";

function prefixOf(state: ClassState, reader: Reader): string | undefined {
  if (reader === "aggregate") return undefined;
  const m = reader.search;
  return searchPrefix(state, { nearText: m.nearText, nearVector: m.nearVector, nearObject: m.nearObject, bm25: m.bm25Search, hybrid: m.hybridSearch });
}

/** Runs a step that may meet a filter the class cannot run (or another search failure) and fails the call with its text. */
export function reading<T>(step: () => T, state: ClassState, tenant: string, reader: Reader): T {
  try {
    return filtering(state, tenant, prefixOf(state, reader), step);
  } catch (e) {
    if (e instanceof SearchError) return rpcFail(e.message);
    throw e;
  }
}

/** The shard a read uses, or the reader's text for a tenant that does not fit. */
export function readTenant(state: ClassState, tenant: string | undefined, reader: Reader): string {
  try {
    return resolveTenant(state, tenant);
  } catch (e) {
    if (!(e instanceof WriteError)) throw e;
    return rpcFail(reader === "aggregate" ? `aggregate: ${e.message}` : `${prefixOf(state, reader)}: ${e.message}`);
  }
}
