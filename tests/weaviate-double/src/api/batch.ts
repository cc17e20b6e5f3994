// POST /v1/batch/objects: every object on its own, one result per object in input order, 200 even when
// some or all of them failed. DELETE of the same path deletes by filter (batchDelete.ts).

import { randomUUID } from "node:crypto";
import { dataRefusal } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { ObjectInput, WriteError, writeObject } from "../db/objects.js";
import { upperFirst } from "../db/schema.js";
import { StoredObject } from "../db/store.js";
import { parseUuid } from "../db/values.js";
import { toPlain } from "../json/decode.js";
import { F32, ordered } from "../json/encode.js";
import { BatchObjectsModel } from "../json/models.js";
import { Reply, errorList, frameworkError, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";
import { batchDelete } from "./batchDelete.js";

const FIELDS = ["ALL", "class", "schema", "id", "creationTimeUnix"];

function batchMessage(e: WriteError, className: string): string {
  switch (e.kind) {
    case "empty-class":
      return "object has an empty class";
    case "no-class":
      return `class '${className}' not present in schema`;
    default:
      return e.message;
  }
}

function sortedEntry(fields: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const k of Object.keys(fields).sort()) if (fields[k] !== undefined) out[k] = fields[k];
  return out;
}

function batchObjects(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<{ fields?: Array<string | null>; objects?: Array<ObjectInput | null> }>(req, BatchObjectsModel, true);
  if (!body.ok) return body.reply;
  const { fields = [], objects = [] } = body.value ?? {};
  for (const [i, f] of fields.entries()) {
    if (f !== null && !FIELDS.includes(f)) {
      return frameworkError(606, `fields.${i} in body should be one of [${FIELDS.join(" ")}]`);
    }
  }
  for (const [i, o] of objects.entries()) {
    if (o?.id !== undefined && !parseUuid(o.id)) return frameworkError(601, `body.objects.${i}.id in body must be of type uuid: "${o.id}"`);
  }
  if (objects.length === 0) return errorList(422, "invalid param 'objects': cannot be empty, need at least one object for batching");
  // The whole batch is refused when the user may not write any one of its class and tenant pairs.
  for (const action of ["update_data", "create_data"]) {
    for (const o of objects) {
      const refused = dataRefusal(req, ctx, { action, collection: upperFirst(o?.class ?? ""), tenant: o?.tenant });
      if (refused) return refused;
    }
  }

  const results = objects.map((input) => {
    const now = Date.now();
    const given = input ?? {};
    const className = upperFirst(given.class ?? "");
    try {
      const obj = writeObject(ctx.db, { ...given, creationTimeUnix: undefined, lastUpdateTimeUnix: undefined }, { autoSchema: ctx.autoSchema, mode: "upsert", now });
      const entry = sortedEntry({
        class: obj.class,
        creationTimeUnix: obj.creationTimeUnix,
        id: obj.id,
        lastUpdateTimeUnix: obj.lastUpdateTimeUnix,
        properties: answeredProperties(ctx, obj),
        tenant: obj.tenant,
        vector: obj.vector?.length ? obj.vector.map((x) => new F32(x)) : undefined,
        vectors: obj.vectors && Object.keys(obj.vectors).length ? answeredVectors(obj.vectors) : undefined,
      });
      return ordered({ ...entry, deprecations: null, result: { status: "SUCCESS" } });
    } catch (e) {
      if (!(e instanceof WriteError)) throw e;
      const entry = sortedEntry({
        class: className || undefined,
        creationTimeUnix: now,
        id: given.id ? parseUuid(given.id) : randomUUID(),
        lastUpdateTimeUnix: now,
        properties: given.properties === undefined ? undefined : toPlain(given.properties as never),
        tenant: given.tenant,
      });
      return ordered({ ...entry, deprecations: null, result: { errors: { error: [{ message: batchMessage(e, className) }] }, status: "FAILED" } });
    }
  });
  return jsonReply(200, results);
}

/** The stored properties; a class that indexes timestamps also names them among its properties here. */
function answeredProperties(ctx: DoubleContext, obj: StoredObject): Record<string, unknown> {
  if (ctx.db.get(obj.class)?.def.invertedIndexConfig?.indexTimestamps !== true) return obj.properties;
  return { ...obj.properties, _creationTimeUnix: obj.creationTimeUnix, _lastUpdateTimeUnix: obj.lastUpdateTimeUnix };
}

/** Every named vector the object has, given or made by its module. */
function answeredVectors(vectors: Record<string, number[]>): Record<string, F32[]> {
  return Object.fromEntries(Object.entries(vectors).map(([name, v]) => [name, v.map((x) => new F32(x))]));
}

export function addBatchRoutes(router: Router<DoubleContext>): void {
  router.add("POST", "/v1/batch/objects", batchObjects).add("DELETE", "/v1/batch/objects", batchDelete);
}
