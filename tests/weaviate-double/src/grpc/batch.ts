// BatchObjects and BatchDelete: writes through the same object store as the REST batch (auto-schema,
// validation, tenants), each object failing on its own; deletes of what a filter finds, or only a count
// of it on a dry run.

import { deleteMatching } from "../api/batchDelete.js";
import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { WriteError, writeObject } from "../db/objects.js";
import { upperFirst } from "../db/schema.js";
import { DoubleRequest } from "../http/request.js";
import { readableClass } from "./collection.js";
import { int64, readFloat32, readFloat64, uuidBytes } from "./encode.js";
import { RpcError, rpcFail } from "./errors.js";
import { reading, readTenant } from "./failures.js";
import { whereOf } from "./filters.js";
import { BatchDeleteRequestMsg, BatchObjectMsg, BatchObjectsRequestMsg, BatchPropertiesMsg } from "./messages.js";

/** The REST form of an object's properties: the plain members, typed lists, nested objects and references. */
function plainProperties(p: BatchPropertiesMsg | undefined, refs: boolean): Record<string, unknown> {
  if (!p) return {};
  const out: Record<string, unknown> = { ...((p.nonRefProperties as Record<string, unknown> | undefined) ?? {}) };
  for (const a of p.numberArrayProperties ?? []) out[a.propName ?? ""] = a.valuesBytes?.length ? readFloat64(a.valuesBytes) : a.values ?? [];
  for (const a of [...(p.intArrayProperties ?? []), ...(p.textArrayProperties ?? []), ...(p.booleanArrayProperties ?? [])]) out[a.propName ?? ""] = a.values ?? [];
  for (const o of p.objectProperties ?? []) out[o.propName ?? ""] = plainProperties(o.value, false);
  for (const o of p.objectArrayProperties ?? []) out[o.propName ?? ""] = (o.values ?? []).map((v) => plainProperties(v, false));
  for (const name of p.emptyListProps ?? []) out[name] = [];
  if (refs) {
    for (const r of p.singleTargetRefProps ?? []) out[r.propName ?? ""] = (r.uuids ?? []).map((id) => ({ beacon: `weaviate://localhost/${id}` }));
    for (const r of p.multiTargetRefProps ?? []) {
      out[r.propName ?? ""] = (r.uuids ?? []).map((id) => ({ beacon: `weaviate://localhost/${upperFirst(r.targetCollection ?? "")}/${id}` }));
    }
  }
  return out;
}

function vectorsOf(o: BatchObjectMsg): { vector?: number[]; vectors?: Record<string, number[]> } {
  const vector = o.vectorBytes?.length ? readFloat32(o.vectorBytes) : o.vector?.length ? o.vector : undefined;
  const named = (o.vectors ?? []).filter((v) => v.name && v.vectorBytes?.length);
  return { vector, vectors: named.length ? Object.fromEntries(named.map((v) => [v.name!, readFloat32(v.vectorBytes!)])) : undefined };
}

export function batchObjectsMethod(req: DoubleRequest, ctx: DoubleContext, msg: BatchObjectsRequestMsg): unknown {
  const started = performance.now();
  const objects = msg.objects ?? [];
  // The whole batch is refused when the user may not write one of its class and tenant pairs.
  for (const action of ["update_data", "create_data"]) {
    for (const o of objects) {
      const denied = forbidden(req, ctx, { action, collection: upperFirst(o.collection ?? ""), tenant: o.tenant || undefined });
      if (denied) throw new RpcError("permission_denied", denied);
    }
  }
  const errors: Array<{ index: number; error: string }> = [];
  objects.forEach((o, index) => {
    try {
      const input = { class: o.collection, id: o.uuid || undefined, tenant: o.tenant || undefined, properties: plainProperties(o.properties, true), ...vectorsOf(o) };
      writeObject(ctx.db, input, { autoSchema: ctx.autoSchema, mode: "upsert" });
    } catch (e) {
      if (!(e instanceof WriteError)) throw e;
      errors.push({ index, error: e.message });
    }
  });
  return { took: (performance.now() - started) / 1000, errors };
}

export function batchDeleteMethod(req: DoubleRequest, ctx: DoubleContext, msg: BatchDeleteRequestMsg): unknown {
  const started = performance.now();
  const state = readableClass(req, ctx, msg.collection, "delete_data", msg.tenant);
  if (!msg.filters) rpcFail("validate: empty match.where clause");
  // The server's texts for a delete's failures are not recorded; they read as a listing's.
  const reader = { search: {} };
  const tenant = readTenant(state, msg.tenant, reader);
  const where = reading(() => whereOf(ctx.db, state.def, msg.filters!), state, tenant, reader);
  const { matches, objects } = reading(() => deleteMatching(ctx.db, state.def.class, tenant, where, !!msg.dryRun, ctx.maxResults), state, tenant, reader);
  return {
    took: (performance.now() - started) / 1000,
    failed: "0",
    matches: int64(matches),
    // A dry run counts what it would delete as deleted.
    successful: int64(objects.length),
    objects: msg.verbose ? objects.map((o) => ({ uuid: uuidBytes(o.id), successful: true, error: "" })) : [],
  };
}
