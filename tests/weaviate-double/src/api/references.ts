// Cross-references after the fact: one reference on an object, and the reference batch.

import { DoubleContext } from "../context.js";
import { WriteError, resolveTenant } from "../db/objects.js";
import { isReferenceType, upperFirst } from "../db/schema.js";
import { parseBeacon, parseUuid } from "../db/values.js";
import { T } from "../json/bind.js";
import { ordered } from "../json/encode.js";
import { Reply, emptyReply, errorList, frameworkError, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody, queryParam } from "../http/request.js";
import { Router } from "../http/router.js";
import { own } from "../own.js";

const SingleRefModel = T.struct("SingleRef", { beacon: T.string("strfmt.URI"), class: T.string("strfmt.URI"), href: T.string("strfmt.URI"), schema: T.any });
const BatchReferenceModel = T.slice(
  T.struct("BatchReference", { from: T.string("strfmt.URI"), to: T.string("strfmt.URI"), tenant: T.string() }),
  "[]*models.BatchReference",
);

type Change = "add" | "replace" | "delete";

/** Applies a reference change; returns an error text (Weaviate's wording where known) or null. */
function changeReferences(ctx: DoubleContext, className: string, id: string, prop: string, tenant: string | undefined, beacons: string[], change: Change): { status: number; message: string } | null {
  const state = ctx.db.get(className);
  if (!state) return { status: 404, message: "" };
  let shard: string;
  try {
    shard = resolveTenant(state, tenant);
  } catch (e) {
    if (e instanceof WriteError) return { status: 422, message: e.message };
    throw e;
  }
  const obj = state.shard(shard).get(id);
  if (!obj) return { status: 404, message: "" };
  const def = (state.def.properties ?? []).find((p) => p.name === prop);
  if (!def || !isReferenceType(def.dataType)) {
    return { status: 422, message: `property '${prop}' of class '${state.def.class}' is not a reference property` };
  }
  const refs: Array<{ beacon: string }> = [];
  for (const beacon of beacons) {
    const b = parseBeacon(beacon);
    if (!b) return { status: 422, message: `invalid beacon '${beacon}'` };
    const target = b.className ?? (def.dataType.length === 1 ? def.dataType[0] : undefined);
    if (!target || !def.dataType.includes(target)) return { status: 422, message: `target class of beacon '${beacon}' is not allowed for property '${prop}'` };
    refs.push({ beacon: `weaviate://localhost/${target}/${b.id}` });
  }
  const current = (own(obj.properties, prop) as Array<{ beacon: string }> | undefined) ?? [];
  let next: Array<{ beacon: string }>;
  if (change === "replace") next = refs;
  else if (change === "add") next = [...current, ...refs];
  else next = current.filter((r) => !refs.some((x) => x.beacon === r.beacon));
  obj.properties = { ...obj.properties, [prop]: next };
  obj.lastUpdateTimeUnix = Date.now();
  return null;
}

function referenceRoute(change: Change) {
  return (req: DoubleRequest, ctx: DoubleContext): Reply => {
    const id = parseUuid(req.params.id);
    if (!id) return frameworkError(601, `id in path must be of type uuid: "${req.params.id}"`);
    const many = change === "replace";
    const body = bindBody<unknown>(req, many ? T.slice(SingleRefModel, "models.MultipleRef") : SingleRefModel, true);
    if (!body.ok) return body.reply;
    const items = (many ? (body.value as Array<{ beacon?: string } | null>) : [body.value as { beacon?: string }]).map((r) => r?.beacon ?? "");
    const failure = changeReferences(ctx, upperFirst(req.params.className), id, req.params.propertyName, queryParam(req, "tenant"), items, change);
    if (!failure) return emptyReply(200);
    return failure.status === 404 ? emptyReply(404) : errorList(failure.status, failure.message);
  };
}

function batchReferences(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<Array<{ from?: string; to?: string; tenant?: string } | null>>(req, BatchReferenceModel, true);
  if (!body.ok) return body.reply;
  const list = body.value ?? [];
  return jsonReply(
    200,
    list.map((ref) => {
      const from = ref?.from ?? "";
      const to = ref?.to ?? "";
      const m = /^weaviate:\/\/localhost\/([A-Za-z][_0-9A-Za-z]*)\/([0-9a-fA-F-]{32,36})\/([_A-Za-z][_0-9A-Za-z]*)$/.exec(from);
      let message: string | null = null;
      if (!m || !parseUuid(m[2])) message = `invalid source reference '${from}': must have the form weaviate://localhost/<class>/<id>/<property>`;
      else {
        const failure = changeReferences(ctx, upperFirst(m[1]), parseUuid(m[2])!, m[3], ref?.tenant, [to], "add");
        if (failure) message = failure.message || `source object weaviate://localhost/${m[1]}/${m[2]} not found`;
      }
      const result = message ? { errors: { error: [{ message }] }, status: "FAILED" } : { status: "SUCCESS" };
      return ordered({ from, to, ...(ref?.tenant ? { tenant: ref.tenant } : {}), result });
    }),
  );
}

export function addReferenceRoutes(router: Router<DoubleContext>): void {
  router
    .add("POST", "/v1/objects/{className}/{id}/references/{propertyName}", referenceRoute("add"))
    .add("PUT", "/v1/objects/{className}/{id}/references/{propertyName}", referenceRoute("replace"))
    .add("DELETE", "/v1/objects/{className}/{id}/references/{propertyName}", referenceRoute("delete"))
    .add("POST", "/v1/batch/references", batchReferences);
}
