// The texts of failed reads on the road. The search engine words a failed filter for the GraphQL `Get`;
// here the same failure gets the layers of the method that met it: a Search fails in the explorer's shard
// search, an Aggregate in its shard's searcher, and what the request parser refuses has no layer at all.

import { ClassState } from "../db/store.js";
import { resolveTenant, WriteError } from "../db/objects.js";
import { SearchError } from "../search/errors.js";
import { shardId } from "../search/vector.js";
import { RpcError, rpcFail } from "./errors.js";

export type Reader = "search" | "aggregate";

const ENGINE_LAYERS = [/^explorer: list class: search: object search at index \S+: local shard object search \S+: /, /^invalid 'where' filter: /];
/** Failures of the request parser: the same text on every road, no shard involved. */
const PARSER_TEXTS = [/^no such prop with name/, /^expected an? \w+ value/];
/** Failures that only the shard's inverted index finds. */
const SHARD_TEXTS = [/only stopwords provided/, /^trying parse time/, /^nested query/, /^Nullstate must be indexed/, /requires inverted index/];

function core(message: string): string {
  return ENGINE_LAYERS.reduce((m, layer) => m.replace(layer, ""), message);
}

/** A filter failure as the reader reports it. */
export function filterFailure(message: string, state: ClassState, tenant: string, reader: Reader): string {
  const text = core(message);
  const shard = shardId(state, tenant);
  if (PARSER_TEXTS.some((re) => re.test(text))) return reader === "aggregate" ? `parse params: extract filters: ${text}` : text;
  // Search checks the property's index before it reaches a shard.
  if (reader === "search" && /^Filtering by property/.test(text)) return text;
  if (!SHARD_TEXTS.some((re) => re.test(text))) return text;
  if (reader === "aggregate") return `aggregate: shard ${shard.slice(state.def.class.length + 1)}: retrieve doc IDs from searcher: ${text}`;
  return `explorer: list class: search: object search at index ${state.def.class.toLowerCase()}: local shard object search ${shard}: ${text}`;
}

/** Runs a step whose RpcErrors are filter failures of this reader. */
export function asFilterFailure<T>(step: () => T, state: ClassState, tenant: string, reader: Reader): T {
  try {
    return step();
  } catch (e) {
    if (e instanceof RpcError || e instanceof SearchError) {
      return rpcFail(filterFailure(e.message, state, tenant, reader));
    }
    throw e;
  }
}

/** The shard a read uses, or the reader's text for a tenant that does not fit. */
export function readTenant(state: ClassState, tenant: string | undefined, reader: Reader): string {
  try {
    return resolveTenant(state, tenant);
  } catch (e) {
    if (!(e instanceof WriteError)) throw e;
    const index = state.def.class.toLowerCase();
    if (reader === "aggregate") return rpcFail(`aggregate: ${e.message}`);
    return rpcFail(`explorer: list class: search: object search at index ${index}: ${e.message}`);
  }
}
