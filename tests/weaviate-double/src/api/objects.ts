// /v1/objects: list, create, read, merge, replace, delete; the deprecated class-less paths too.

import { dataRefusal, forbidden, permitted } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { ObjectInput, WriteError, mergeObject, resolveTenant, writeObject } from "../db/objects.js";
import { upperFirst } from "../db/schema.js";
import { ClassState, StoredObject } from "../db/store.js";
import { parseUuid, prepareProperties, ValueError } from "../db/values.js";
import { ObjectModel } from "../json/models.js";
import { Reply, emptyReply, errorList, frameworkError, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody, queryParam } from "../http/request.js";
import { Router } from "../http/router.js";
import { maxResultsMessage } from "../search/errors.js";
import { Parsed, includeParam, intParam, sortObjects, uuidErrorText, uuidPathParam } from "./objectParams.js";
import { objectView } from "./objectView.js";

/** A listing without class needs read access to some class; what it lists is then filtered. */
function readableAnywhere(req: DoubleRequest, ctx: DoubleContext): Reply | null {
  if (!ctx.users || [...ctx.db.classes.keys()].some((collection) => permitted(req, ctx, { action: "read_data", collection }))) return null;
  return dataRefusal(req, ctx, { action: "read_data", collection: "*" });
}

/** A listing without class: every class whose multi-tenancy fits the request (others are skipped silently). */
function listAcrossClasses(
  ctx: DoubleContext,
  tenant: string | undefined,
  readable: (state: ClassState) => boolean,
): Parsed<Array<{ state: ClassState; obj: StoredObject }>> {
  const out: Array<{ state: ClassState; obj: StoredObject }> = [];
  for (const state of ctx.db.classes.values()) {
    if (state.multiTenant !== (tenant !== undefined) || !readable(state)) continue;
    const status = tenant === undefined ? "HOT" : state.tenants.get(tenant);
    if (status === undefined) continue;
    if (status !== "HOT") return { ok: false, reply: errorList(500, `list objects: search index ${state.def.class.toLowerCase()}: tenant not active: '${tenant}'`) };
    out.push(...state.sorted(tenant ?? "").map((obj) => ({ state, obj })));
  }
  return { ok: true, value: out };
}

function listObjects(req: DoubleRequest, ctx: DoubleContext): Reply {
  const limitP = intParam(req, "limit");
  if (!limitP.ok) return limitP.reply;
  const offsetP = intParam(req, "offset");
  if (!offsetP.ok) return offsetP.reply;
  const include = includeParam(req);
  if (!include.ok) return include.reply;
  const className = queryParam(req, "class");
  const after = req.query.get("after");
  const tenant = queryParam(req, "tenant");
  const sort = queryParam(req, "sort");

  if (after !== null) {
    const cursorError = (m: string) => errorList(422, `msg:cursor api: invalid 'after' parameter code:400 err:${m}`);
    if (!className) return errorList(500, "list objects: after parameter not allowed, cursor must be specific to one class, set class query param");
    if (limitP.value === undefined) return cursorError("limit parameter must be set");
    // A cursor starts where "after" points; offset 0 says nothing more and is taken.
    if (offsetP.value !== undefined && offsetP.value !== 0) return cursorError("offset cannot be set with after and limit parameters");
    if (sort !== undefined) return cursorError("sort cannot be set with after and limit parameters");
    if (after !== "" && !parseUuid(after)) return cursorError(`after parameter '${after}' is not a valid uuid: ${uuidErrorText(after)}`);
  }
  const offset = Math.max(0, offsetP.value ?? 0);
  const limit = limitP.value ?? ctx.defaultLimit;
  if (offset + limit > ctx.maxResults) {
    const message = maxResultsMessage(offset, limit, ctx.maxResults);
    return className ? errorList(422, `msg:offset or limit code:400 err:${message}`) : errorList(500, `list objects: ${message}`);
  }
  const take = Math.max(0, limit);

  // The page's objects: this class's, or every readable class's in turn.
  let objects: Array<{ state: ClassState; obj: StoredObject }>;
  if (className) {
    // An alias reads its class, and the permission asked is the class's.
    const state = ctx.db.getLoose(className) ?? ctx.db.resolve(className);
    const refused = dataRefusal(req, ctx, { action: "read_data", collection: state?.def.class ?? upperFirst(className), tenant }, true);
    if (refused) return refused;
    if (!state) return emptyReply(404);
    let shard: string;
    try {
      shard = resolveTenant(state, tenant);
    } catch (e) {
      if (e instanceof WriteError) return errorList(422, `msg:search index ${state.def.class.toLowerCase()} code:422 err:${e.message}`);
      throw e;
    }
    let list: readonly StoredObject[];
    if (after !== null) {
      // A cursor takes no sort and no offset but 0 (refused above): its page is the next `take` ids.
      list = state.after(shard, after === "" ? "" : parseUuid(after)!, offset + take);
    } else if (sort !== undefined) {
      const sorted = sortObjects(state, state.sorted(shard), sort, queryParam(req, "order"), !ctx.profile.currentDefaults);
      if (!sorted.ok) return sorted.reply;
      list = sorted.value;
    } else list = state.sorted(shard);
    objects = list.slice(offset, offset + take).map((obj) => ({ state, obj }));
  } else {
    const refused = readableAnywhere(req, ctx);
    if (refused) return refused;
    const across = listAcrossClasses(ctx, tenant, (state) => permitted(req, ctx, { action: "read_data", collection: state.def.class, tenant }));
    if (!across.ok) return across.reply;
    objects = across.value.slice(offset, offset + take);
  }
  const page = objects.map(({ state, obj }) => objectView(state, obj, { includeVector: include.value, vectorWeights: true, listed: true }));
  const body: Record<string, unknown> = { deprecations: className ? [] : null, objects: page };
  if (page.length) body.totalResults = page.length;
  return jsonReply(200, body);
}

/** A tenant refusal of the shard lookup, as each route wraps it. */
const shardError = (e: WriteError) => `determine shard: ${e.message}`;

function writeFailure(e: WriteError, state: string, withId: boolean): Reply {
  switch (e.kind) {
    case "empty-class":
    case "no-class":
    case "invalid":
      return errorList(422, `invalid object: ${e.message}`);
    case "class-name":
      return errorList(500, `invalid object: ${e.message}`);
    case "tenant":
      // With an id the existence check meets the tenant first; an unknown tenant passes it and fails the put.
      if (withId && !e.message.startsWith("tenant not found")) return errorList(422, shardError(e));
      return errorList(422, `put object: import into index ${state.toLowerCase()}: ${shardError(e)}`);
    case "exists":
      return errorList(422, e.message);
    case "vector":
      return errorList(500, e.message);
  }
}

function bodyObject(req: DoubleRequest, required: boolean): Parsed<ObjectInput | undefined> {
  const body = bindBody<ObjectInput>(req, ObjectModel, required);
  if (!body.ok) return body;
  const id = body.value?.id;
  if (id !== undefined && !parseUuid(id)) return { ok: false, reply: frameworkError(601, `id in body must be of type uuid: "${id}"`) };
  return { ok: true, value: body.value };
}

function createObject(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bodyObject(req, true);
  if (!body.ok) return body.reply;
  const input = body.value ?? {};
  const refused = dataRefusal(req, ctx, { action: "create_data", collection: upperFirst(input.class ?? ""), tenant: input.tenant, object: input.id });
  if (refused) return refused;
  try {
    const obj = writeObject(ctx.db, { ...input, creationTimeUnix: undefined, lastUpdateTimeUnix: undefined }, { autoSchema: ctx.autoSchema, mode: "create" });
    return jsonReply(200, objectView(ctx.db.get(obj.class), obj, { showVector: true }));
  } catch (e) {
    if (e instanceof WriteError) return writeFailure(e, upperFirst(input.class ?? ""), input.id !== undefined);
    throw e;
  }
}

/** POST /v1/objects/validate: the checks of a create, without auto-schema and without storing. */
function validateObject(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bodyObject(req, true);
  if (!body.ok) return body.reply;
  const input = body.value ?? {};
  const name = upperFirst(input.class ?? "");
  if (!name) return errorList(422, "invalid object: the given class is empty");
  const state = ctx.db.get(name);
  if (!state) return errorList(422, `invalid object: class "${name}" not found in schema`);
  try {
    prepareProperties(structuredClone(state.def), (input.properties ?? {}) as Record<string, unknown>, { autoSchema: false, now: new Date() });
  } catch (e) {
    if (e instanceof ValueError) return errorList(422, `invalid object: ${e.message}`);
    throw e;
  }
  return emptyReply(200);
}

function findForRead(req: DoubleRequest, ctx: DoubleContext, id: string, tenant: string | undefined): Parsed<{ state: ClassState; obj: StoredObject } | null> {
  const state = ctx.db.get(req.params.className);
  if (!state) return { ok: true, value: null };
  try {
    const shard = resolveTenant(state, tenant);
    const obj = state.shard(shard).get(id);
    return { ok: true, value: obj ? { state, obj } : null };
  } catch (e) {
    if (e instanceof WriteError) return { ok: false, reply: errorList(422, `repo: object by id: search index ${state.def.class.toLowerCase()}: ${shardError(e)}`) };
    throw e;
  }
}

function getObject(req: DoubleRequest, ctx: DoubleContext): Reply {
  const id = uuidPathParam(req);
  if (!id.ok) return id.reply;
  const include = includeParam(req);
  if (!include.ok) return include.reply;
  const tenant = queryParam(req, "tenant");
  const collection = upperFirst(req.params.className);
  const refused = dataRefusal(req, ctx, { action: "read_data", collection, tenant, object: id.value });
  if (refused) return refused;
  // Reading the vectors needs the class's configuration as well.
  const noSchema = queryParam(req, "include") !== undefined ? forbidden(req, ctx, { action: "read_collections", collection }) : null;
  if (noSchema) return errorList(400, noSchema);
  const found = findForRead(req, ctx, id.value, tenant);
  if (!found.ok) return found.reply;
  if (!found.value) return emptyReply(404);
  if (req.method === "HEAD") return emptyReply(204);
  return jsonReply(200, objectView(found.value.state, found.value.obj, { includeVector: include.value, vectorWeights: true }));
}

function patchObject(req: DoubleRequest, ctx: DoubleContext, classFromBody = false): Reply {
  const id = uuidPathParam(req);
  if (!id.ok) return id.reply;
  const body = bodyObject(req, false);
  if (!body.ok) return body.reply;
  if (!body.value) return emptyReply(400);
  const input = body.value;
  const className = classFromBody ? input.class : req.params.className;
  if (!className) return errorList(422, "msg:bad request code:400 err:empty class");
  const refused = dataRefusal(req, ctx, { action: "update_data", collection: upperFirst(className), tenant: input.tenant, object: id.value }, true);
  if (refused) return refused;
  const state = ctx.db.get(className);
  if (!state) return emptyReply(404);
  let shard: string;
  try {
    shard = resolveTenant(state, input.tenant);
  } catch (e) {
    if (e instanceof WriteError) return errorList(422, `msg:repo.object code:422 err:search index ${state.def.class.toLowerCase()}: ${shardError(e)}`);
    throw e;
  }
  const existing = state.shard(shard).get(id.value);
  if (!existing) return emptyReply(404);
  try {
    mergeObject(state, existing, input, { autoSchema: ctx.autoSchema });
  } catch (e) {
    if (e instanceof WriteError) return errorList(e.kind === "vector" ? 500 : 422, e.kind === "vector" ? e.message : `msg:bad request code:400 err:${e.message}`);
    throw e;
  }
  return emptyReply(204);
}

function putObject(req: DoubleRequest, ctx: DoubleContext, classFromBody = false): Reply {
  const id = uuidPathParam(req);
  if (!id.ok) return id.reply;
  const body = bodyObject(req, true);
  if (!body.ok) return body.reply;
  const input = body.value ?? {};
  const className = classFromBody ? input.class : req.params.className;
  const refused = dataRefusal(req, ctx, { action: "update_data", collection: upperFirst(className ?? ""), tenant: input.tenant, object: id.value });
  if (refused) return refused;
  const state = className ? ctx.db.get(className) : undefined;
  if (!state) return emptyReply(404);
  try {
    const shard = resolveTenant(state, input.tenant);
    const existing = state.shard(shard).get(id.value);
    if (!existing) return emptyReply(404);
    // A full replace: validate the new properties first so that a failure leaves the object as it was.
    prepareProperties(structuredClone(state.def), (input.properties ?? {}) as Record<string, unknown>, { autoSchema: ctx.autoSchema, now: new Date() });
    const obj = writeObject(
      ctx.db,
      { ...input, class: state.def.class, id: id.value, tenant: input.tenant, creationTimeUnix: existing.creationTimeUnix, lastUpdateTimeUnix: Date.now() },
      { autoSchema: ctx.autoSchema, mode: "upsert" },
    );
    return jsonReply(200, objectView(state, obj, { showVector: true }));
  } catch (e) {
    if (e instanceof ValueError) return errorList(422, `msg:bad request code:400 err:${e.message}`);
    if (e instanceof WriteError) return errorList(e.kind === "tenant" ? 422 : e.kind === "vector" ? 500 : 422, e.kind === "invalid" ? `msg:bad request code:400 err:${e.message}` : e.message);
    throw e;
  }
}

function deleteObject(req: DoubleRequest, ctx: DoubleContext): Reply {
  const id = uuidPathParam(req);
  if (!id.ok) return id.reply;
  const refused = dataRefusal(req, ctx, { action: "delete_data", collection: upperFirst(req.params.className), tenant: queryParam(req, "tenant"), object: id.value });
  if (refused) return refused;
  const state = ctx.db.get(req.params.className);
  if (!state) {
    return errorList(500, `could not delete object from vector repo: delete from non-existing index for ${upperFirst(req.params.className)}`);
  }
  try {
    const shard = resolveTenant(state, queryParam(req, "tenant"));
    state.shard(shard).delete(id.value);
  } catch (e) {
    if (e instanceof WriteError) return errorList(422, `delete object from vector repo: delete from index "${state.def.class.toLowerCase()}": ${shardError(e)}`);
    throw e;
  }
  return emptyReply(204);
}

function everyClassWith(ctx: DoubleContext, id: string): Array<{ state: ClassState; obj: StoredObject }> {
  return [...ctx.db.classes.values()]
    .filter((s) => !s.multiTenant)
    .flatMap((state) => {
      const obj = state.shard("").get(id);
      return obj ? [{ state, obj }] : [];
    });
}

function getObjectLegacy(req: DoubleRequest, ctx: DoubleContext): Reply {
  const id = uuidPathParam(req);
  if (!id.ok) return id.reply;
  const include = includeParam(req);
  if (!include.ok) return include.reply;
  const found = everyClassWith(ctx, id.value)[0];
  if (!found) return emptyReply(404);
  if (req.method === "HEAD") return emptyReply(204);
  return jsonReply(200, objectView(found.state, found.obj, { includeVector: include.value, vectorWeights: true }));
}

function deleteObjectLegacy(req: DoubleRequest, ctx: DoubleContext): Reply {
  const id = uuidPathParam(req);
  if (!id.ok) return id.reply;
  const found = everyClassWith(ctx, id.value);
  if (!found.length) return emptyReply(404);
  for (const { state } of found) state.shard("").delete(id.value);
  return emptyReply(204);
}

export function addObjectRoutes(router: Router<DoubleContext>): void {
  router
    .add("GET", "/v1/objects", listObjects)
    .add("POST", "/v1/objects", createObject)
    .add("POST", "/v1/objects/validate", validateObject)
    .add("GET", "/v1/objects/{className}/{id}", getObject)
    .add("HEAD", "/v1/objects/{className}/{id}", getObject)
    .add("PATCH", "/v1/objects/{className}/{id}", (req, ctx) => patchObject(req, ctx))
    .add("PUT", "/v1/objects/{className}/{id}", (req, ctx) => putObject(req, ctx))
    .add("DELETE", "/v1/objects/{className}/{id}", deleteObject)
    .add("GET", "/v1/objects/{id}", getObjectLegacy)
    .add("HEAD", "/v1/objects/{id}", getObjectLegacy)
    .add("PATCH", "/v1/objects/{id}", (req, ctx) => patchObject(req, ctx, true))
    .add("PUT", "/v1/objects/{id}", (req, ctx) => putObject(req, ctx, true))
    .add("DELETE", "/v1/objects/{id}", deleteObjectLegacy);
}
