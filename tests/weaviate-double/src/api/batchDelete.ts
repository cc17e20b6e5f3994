// DELETE /v1/batch/objects: deletes the objects of one class (one tenant of it with ?tenant=) that a
// filter matches, at most QUERY_MAXIMUM_RESULTS of them; with dryRun it only says which.

import { dataRefusal } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { WriteError, resolveTenant } from "../db/objects.js";
import { upperFirst } from "../db/schema.js";
import { Database, StoredObject } from "../db/store.js";
import { T } from "../json/bind.js";
import { WhereFilterModel, whereModelRefusal } from "../json/models.js";
import { Reply, errorList, frameworkError, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody, queryParam } from "../http/request.js";
import { SearchError } from "../search/errors.js";
import { WhereInput, compileFilter } from "../search/filter.js";

const BatchDeleteModel = T.struct("BatchDelete", {
  match: T.struct("BatchDeleteMatch", { class: T.string(), where: WhereFilterModel }),
  output: T.string(),
  dryRun: T.bool,
  deletionTimeUnixMilli: T.int64,
});

const OUTPUTS = ["minimal", "verbose"];
/** Go's zero time in milliseconds: what the answer carries when the request names no deletion time. */
const ZERO_TIME_MILLIS = -62135596800000;

interface BatchDeleteBody {
  match?: { class?: string; where?: WhereInput };
  output?: string;
  dryRun?: boolean;
  deletionTimeUnixMilli?: number;
}

/** The filter as the server echoes it: its model with every member that has no omitempty. */
function echo(where: WhereInput): Record<string, unknown> {
  return { ...where, operands: where.operands ? where.operands.map(echo) : null };
}

export interface DeleteResult {
  matches: number;
  objects: StoredObject[];
}

/**
 * The objects of a shard that a filter matches, deleted unless `dryRun`: the part of a batch delete that
 * every road shares (the FilterError of a filter that cannot run passes through).
 */
export function deleteMatching(db: Database, className: string, tenant: string, where: WhereInput, dryRun: boolean, limit: number): DeleteResult {
  const state = db.get(className)!;
  const matching = state.sorted(tenant).filter(compileFilter(db, state.def, where, tenant));
  const objects = matching.slice(0, limit);
  if (!dryRun) for (const obj of objects) state.shard(tenant).delete(obj.id);
  return { matches: matching.length, objects };
}

export function batchDelete(req: DoubleRequest, ctx: DoubleContext): Reply {
  const bound = bindBody<BatchDeleteBody>(req, BatchDeleteModel, true);
  if (!bound.ok) return bound.reply;
  const body = bound.value ?? {};
  const badWhere = body.match?.where ? whereModelRefusal(body.match.where, "match.where") : null;
  if (badWhere) return frameworkError(422, badWhere);
  const output = body.output ?? "minimal";
  if (!OUTPUTS.includes(output)) return frameworkError(422, `output in body should be one of [${OUTPUTS.join(" ")}]`);
  const className = upperFirst(body.match?.class ?? "");
  if (!body.match?.where) return errorList(422, "validate: empty match.where clause");
  const tenant = queryParam(req, "tenant");
  const refused = dataRefusal(req, ctx, { action: "delete_data", collection: className, tenant });
  if (refused) return refused;
  const state = ctx.db.get(className);
  if (!state) return errorList(422, `validate: class: ${className} doesn't exist`);
  const dryRun = body.dryRun ?? false;
  let result: DeleteResult;
  try {
    result = deleteMatching(ctx.db, className, resolveTenant(state, tenant), body.match.where, dryRun, ctx.maxResults);
  } catch (e) {
    if (e instanceof WriteError || e instanceof SearchError) return errorList(422, e.message);
    throw e;
  }
  return jsonReply(200, {
    deletionTimeUnixMilli: body.deletionTimeUnixMilli ?? ZERO_TIME_MILLIS,
    dryRun,
    match: { class: className, where: echo(body.match.where) },
    output,
    results: {
      failed: 0,
      limit: ctx.maxResults,
      matches: result.matches,
      objects: output === "verbose" ? result.objects.map((o) => ({ id: o.id, status: dryRun ? "DRYRUN" : "SUCCESS" })) : null,
      successful: dryRun ? 0 : result.objects.length,
    },
  });
}
