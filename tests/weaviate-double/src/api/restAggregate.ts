// POST /v1/aggregate/{collection} of the REST Search API: counts only, overall or per value of one property.

import { DoubleContext } from "../context.js";
import { StoredObject } from "../db/store.js";
import { T } from "../json/bind.js";
import { WhereFilterModel } from "../json/models.js";
import { JsonValue, toPlain } from "../json/decode.js";
import { Reply, jsonReply } from "../http/reply.js";
import { DoubleRequest } from "../http/request.js";
import { own } from "../own.js";
import { search } from "../search/engine.js";
import { NULL_STATE_MESSAGE, SearchError } from "../search/errors.js";
import { WhereInput } from "../search/filter.js";
import { Refusal, openRequest, tenantOf } from "./restCommon.js";

const AggregateModel = T.struct("AggregateRequest", {
  where: WhereFilterModel,
  tenant: T.string(),
  groupBy: T.string(),
  limit: T.int64,
  returnMetrics: T.slice(T.string(), "[]string"),
  over: T.any,
  objectLimit: T.any,
});

interface AggregateBody {
  where?: JsonValue;
  tenant?: string;
  groupBy?: string;
  limit?: number;
  returnMetrics?: string[];
}

const DEFAULT_GROUPS = 100;

/** Objects per value of the property; a list value counts its object once for each of its items. */
function grouped(objects: StoredObject[], property: string): Array<{ value: unknown; count: number }> {
  const groups = new Map<string, { value: unknown; count: number }>();
  for (const obj of objects) {
    const raw = own(obj.properties, property);
    const values = Array.isArray(raw) ? raw : raw === undefined || raw === null ? [] : [raw];
    for (const value of values) {
      const key = JSON.stringify(value);
      const group = groups.get(key) ?? { value, count: 0 };
      group.count += 1;
      groups.set(key, group);
    }
  }
  return [...groups.values()].sort((a, b) => b.count - a.count);
}

export function aggregate(req: DoubleRequest, ctx: DoubleContext): Reply {
  const started = Date.now();
  const { body, state } = openRequest<AggregateBody>(req, ctx, AggregateModel, ["over", "objectLimit"]);
  const tenant = tenantOf(state, body.tenant);
  (body.returnMetrics ?? []).forEach((metric) => {
    if (metric !== "count") throw new Refusal(422, `unknown returnMetrics entry "${metric}", expected "count"`);
  });
  const { groupBy, limit } = body;
  if (groupBy !== undefined) {
    if (groupBy.includes(".")) throw new Refusal(422, `groupBy must be a property name, got "${groupBy}"`);
    if (!(state.def.properties ?? []).some((p) => p.name === groupBy)) {
      throw new Refusal(400, `no such prop with name '${groupBy}' found in class '${state.def.class}' in the schema`);
    }
  } else if (limit !== undefined) throw new Refusal(400, "limit is the maximum number of groups and requires groupBy");
  if (limit !== undefined && limit <= 0) throw new Refusal(400, `limit must be above 0, got ${limit}`);

  let objects: StoredObject[];
  try {
    const where = body.where === undefined ? undefined : (toPlain(body.where) as WhereInput);
    objects = search(ctx.db, state, tenant, { limit: Number.MAX_SAFE_INTEGER, offset: 0, where }).map((hit) => hit.obj);
  } catch (e) {
    if (e instanceof SearchError) throw new Refusal(e.message === NULL_STATE_MESSAGE ? 500 : 400, e.message);
    throw e;
  }
  const tookMs = Date.now() - started;
  if (groupBy === undefined) return jsonReply(200, { count: objects.length, tookMs });
  const groups = grouped(objects, groupBy)
    .slice(0, limit ?? DEFAULT_GROUPS)
    .map((g) => ({ count: g.count, groupedBy: { path: [groupBy], value: g.value } }));
  // A grouped count that matches nothing leaves the groups out.
  return jsonReply(200, groups.length ? { groups, tookMs } : { tookMs });
}
