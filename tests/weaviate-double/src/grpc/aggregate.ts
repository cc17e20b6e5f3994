// The Aggregate method: the number of objects that a filter, or a search cut at `objectLimit` (or a vector
// search's certainty), finds.

import { DoubleContext } from "../context.js";
import { DoubleRequest } from "../http/request.js";
import { SearchRequest, search } from "../search/engine.js";
import { readableClass } from "./collection.js";
import { reading, readTenant } from "./failures.js";
import { rpcFail } from "./errors.js";
import { whereOf } from "./filters.js";
import { AggregateRequestMsg } from "./messages.js";
import { int64 } from "./encode.js";
import { searchKind } from "./search.js";

export function aggregateMethod(req: DoubleRequest, ctx: DoubleContext, msg: AggregateRequestMsg): unknown {
  const started = performance.now();
  const state = readableClass(req, ctx, msg.collection, "read_data", msg.tenant);
  const tenant = readTenant(state, msg.tenant, "aggregate");
  const where = msg.filters ? reading(() => whereOf(ctx.db, state.def, msg.filters!), state, tenant, "aggregate") : undefined;
  const { request: kind, ranking } = searchKind({ hybridSearch: msg.hybrid, nearText: msg.nearText, nearVector: msg.nearVector, nearObject: msg.nearObject }, state, tenant);
  // A ranked search matches every object somewhere: a count of it needs a cut.
  const near = msg.nearText ?? msg.nearVector ?? msg.nearObject;
  if (ranking === "vector" && !msg.objectLimit && near?.certainty === undefined) {
    rpcFail("must provide certainty or objectLimit with vector search");
  }
  const request: SearchRequest = { limit: ranking === "none" ? Number.MAX_SAFE_INTEGER : msg.objectLimit || Number.MAX_SAFE_INTEGER, offset: 0, where, ...kind };
  const hits = reading(() => search(ctx.db, state, tenant, request), state, tenant, "aggregate");
  const singleResult: Record<string, unknown> = {};
  if (msg.objectsCount) singleResult.objectsCount = int64(hits.length);
  return { took: (performance.now() - started) / 1000, singleResult };
}
