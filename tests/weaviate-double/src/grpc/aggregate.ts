// The Aggregate method: the number of objects that a filter, or a search cut at `objectLimit`, finds.

import { DoubleContext } from "../context.js";
import { DoubleRequest } from "../http/request.js";
import { SearchRequest, search } from "../search/engine.js";
import { readableClass } from "./collection.js";
import { asFilterFailure, readTenant } from "./failures.js";
import { whereOf } from "./filters.js";
import { AggregateRequestMsg } from "./messages.js";
import { int64 } from "./encode.js";

export function aggregateMethod(req: DoubleRequest, ctx: DoubleContext, msg: AggregateRequestMsg): unknown {
  const started = performance.now();
  const state = readableClass(req, ctx, msg.collection, "read_data", msg.tenant);
  const tenant = readTenant(state, msg.tenant, "aggregate");
  const where = msg.filters ? asFilterFailure(() => whereOf(ctx.db, state.def, msg.filters!), state, tenant, "aggregate") : undefined;
  const request: SearchRequest = { limit: Number.MAX_SAFE_INTEGER, offset: 0, where };
  if (msg.hybrid) {
    const h = msg.hybrid;
    request.hybrid = { query: h.query ?? "", alpha: h.useAlphaParam ? h.alphaParam ?? 0 : h.alpha ?? 0, properties: h.properties };
  }
  if (msg.objectLimit && request.hybrid) request.limit = msg.objectLimit;
  const hits = asFilterFailure(() => search(ctx.db, state, tenant, request), state, tenant, "aggregate");
  const singleResult: Record<string, unknown> = {};
  if (msg.objectsCount) singleResult.objectsCount = int64(hits.length);
  return { took: (performance.now() - started) / 1000, singleResult };
}
