// /v1/schema: list, read, create, delete classes; add properties; tenants.

import { DoubleContext } from "../context.js";
import { forbidden, permitted } from "../auth/access.js";
import { ClassDef, PropertyDef, SchemaError, prepareClass, prepareProperty, upperFirst } from "../db/schema.js";
import { toPlain } from "../json/decode.js";
import { ClassModel, PropertyModel } from "../json/models.js";
import { Reply, emptyReply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";
import { NODE_NAME, shardName } from "../db/store.js";

/** Free-form settings (moduleConfig, vectorIndexConfig...) keep JSON numbers; store them as plain numbers. */
function plainConfig<T>(value: T | undefined): Partial<T> {
  return (value === undefined ? {} : toPlain(value as never)) as Partial<T>;
}

export function classView(def: ClassDef): ClassDef {
  return structuredClone(def);
}

/** The refusal when the user may not take this action on the class, checked before the class is looked up. */
function denied(req: DoubleRequest, ctx: DoubleContext, action: string, className: string): Reply | null {
  const text = forbidden(req, ctx, { action, collection: upperFirst(className) });
  return text === null ? null : errorList(403, text);
}

function getSchema(req: DoubleRequest, ctx: DoubleContext): Reply {
  // A user sees only the classes it may read.
  const readable = [...ctx.db.classes.values()].filter((s) => permitted(req, ctx, { action: "read_collections", collection: s.def.class }));
  return jsonReply(200, { classes: ctx.classOrder.arrange(readable).map((s) => classView(s.def)) });
}

function getClass(req: DoubleRequest, ctx: DoubleContext): Reply {
  const refused = denied(req, ctx, "read_collections", req.params.className);
  if (refused) return refused;
  const state = ctx.db.get(req.params.className);
  return state ? jsonReply(200, classView(state.def)) : emptyReply(404);
}

/** A schema change the server refuses: its error list beside an empty `allowed` member. */
function schemaRefusal(message: string): Reply {
  return jsonReply(422, { allowed: null, error: [{ message }] });
}

function createClass(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<Partial<ClassDef>>(req, ClassModel, true);
  if (!body.ok) return body.reply;
  const refused = denied(req, ctx, "create_collections", String(body.value?.class ?? ""));
  if (refused) return refused;
  try {
    const def = prepareClass(plainConfig(body.value), ctx.db);
    ctx.db.add(def);
    return jsonReply(200, classView(def));
  } catch (e) {
    if (e instanceof SchemaError) return schemaRefusal(e.message);
    throw e;
  }
}

function deleteClass(req: DoubleRequest, ctx: DoubleContext): Reply {
  const refused = denied(req, ctx, "delete_collections", req.params.className);
  if (refused) return refused;
  ctx.db.remove(req.params.className);
  return emptyReply(200);
}

function updateClass(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<Partial<ClassDef>>(req, ClassModel, true);
  if (!body.ok) return body.reply;
  const refused = denied(req, ctx, "update_collections", req.params.className);
  if (refused) return refused;
  const state = ctx.db.get(req.params.className);
  if (!state) return errorList(422, `class '${req.params.className}' not found`);
  const given = plainConfig(body.value);
  if (given.class !== undefined && given.class !== state.def.class) {
    return schemaRefusal(`class name is immutable: attempted change from "${state.def.class}" to "${given.class}"`);
  }
  // A vector index cannot change its type: the server answers 200 without a body and keeps the class.
  const indexTypeChanged =
    (given.vectorIndexType !== undefined && given.vectorIndexType !== state.def.vectorIndexType) ||
    Object.entries(given.vectorConfig ?? {}).some(([name, vc]) => vc?.vectorIndexType !== undefined && vc.vectorIndexType !== state.def.vectorConfig?.[name]?.vectorIndexType);
  if (indexTypeChanged) return emptyReply(200);
  // Only the mutable parts change; properties and vector settings stay as stored.
  if (given.description !== undefined) state.def.description = given.description;
  if (given.invertedIndexConfig) {
    const merged = { ...state.def.invertedIndexConfig, ...given.invertedIndexConfig };
    // Stopwords given without additions or removals have none, as on a new class.
    if (given.invertedIndexConfig.stopwords) merged.stopwords = { additions: null, removals: null, ...(given.invertedIndexConfig.stopwords as object) };
    state.def.invertedIndexConfig = merged;
  }
  if (given.replicationConfig) state.def.replicationConfig = { ...state.def.replicationConfig, ...given.replicationConfig };
  return jsonReply(200, classView(state.def));
}

function addProperty(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<PropertyDef>(req, PropertyModel, true);
  if (!body.ok) return body.reply;
  const refused = denied(req, ctx, "update_collections", req.params.className);
  if (refused) return refused;
  const state = ctx.db.get(req.params.className);
  if (!state) return errorList(422, `could not find class ${req.params.className}`);
  try {
    const prop = prepareProperty(state.def, plainConfig(body.value) as PropertyDef);
    state.def.properties = [...(state.def.properties ?? []), prop];
    return jsonReply(200, structuredClone(prop));
  } catch (e) {
    if (e instanceof SchemaError) return schemaRefusal(e.message);
    throw e;
  }
}

function getShards(req: DoubleRequest, ctx: DoubleContext): Reply {
  const state = ctx.db.get(req.params.className);
  if (!state) return errorList(404, `class ${req.params.className} not found`);
  const names = state.multiTenant ? [...state.tenants.keys()] : [shardName(state, "")];
  // 1.40 adds each shard's status per node.
  const perNode = ctx.profile.perNodeStatus ? { per_node_status: { [NODE_NAME]: "READY" } } : {};
  return jsonReply(200, names.map((name) => ({ name, ...perNode, status: "READY", vectorQueueSize: 0 })));
}

export function addSchemaRoutes(router: Router<DoubleContext>): void {
  router
    .add("GET", "/v1/schema", getSchema)
    .add("POST", "/v1/schema", createClass)
    .add("GET", "/v1/schema/{className}", getClass)
    .add("PUT", "/v1/schema/{className}", updateClass)
    .add("DELETE", "/v1/schema/{className}", deleteClass)
    .add("POST", "/v1/schema/{className}/properties", addProperty)
    .add("GET", "/v1/schema/{className}/shards", getShards);
}
