// Writing objects: class resolution with auto-schema, tenant checks, property validation and vectors.
// The REST endpoints and the batch endpoint share this and only word the failures differently.

import { randomUUID } from "node:crypto";
import { toPlain } from "../json/decode.js";
import { ClassDef, SchemaError, classNameError, lowerFirst, prepareClass, upperFirst } from "./schema.js";
import { ClassState, Database, StoredObject, vectorSpaces, vectorize } from "./store.js";
import { ValueError, autoSchemaDescription, isVector, parseUuid, prepareProperties } from "./values.js";

export type WriteFailure =
  | "empty-class"
  | "class-name"
  | "no-class"
  | "tenant"
  | "invalid"
  | "exists"
  | "vector";

export class WriteError extends Error {
  constructor(
    readonly kind: WriteFailure,
    message: string,
  ) {
    super(message);
  }
}

export interface ObjectInput {
  class?: string;
  id?: string;
  properties?: unknown;
  vector?: number[];
  vectors?: unknown;
  tenant?: string;
  creationTimeUnix?: number;
  lastUpdateTimeUnix?: number;
}

export interface WriteOptions {
  autoSchema: boolean;
  /** "create" refuses an existing id; "upsert" replaces it (batch, PUT). */
  mode: "create" | "upsert";
  now?: number;
}

/** Checks the tenant of a request against the class; returns the shard key or throws WriteError("tenant"). */
export function resolveTenant(state: ClassState, tenant: string | undefined): string {
  const name = state.def.class;
  if (!state.multiTenant) {
    if (tenant) throw new WriteError("tenant", `class ${name} has multi-tenancy disabled, but request was with tenant`);
    return "";
  }
  if (!tenant) throw new WriteError("tenant", `class ${name} has multi-tenancy enabled, but request was without tenant`);
  const status = state.tenants.get(tenant);
  if (status === undefined) {
    if (state.def.multiTenancyConfig?.autoTenantCreation) {
      state.tenants.set(tenant, "HOT");
      return tenant;
    }
    throw new WriteError("tenant", `tenant not found: "${tenant}"`);
  }
  if (status !== "HOT") {
    if (state.def.multiTenancyConfig?.autoTenantActivation) {
      state.tenants.set(tenant, "HOT");
      return tenant;
    }
    throw new WriteError("tenant", `tenant not active: '${tenant}'`);
  }
  return tenant;
}

function autoCreateClass(db: Database, name: string, now: Date): ClassState {
  const err = classNameError(name);
  if (err) throw new WriteError("class-name", `auto-schema: create collection: ${err}`);
  try {
    // Current servers give an auto-created class the named vector "default" instead of a legacy vector.
    const vectors = db.profile.autoSchemaNamedVector ? { vectorConfig: { default: { vectorizer: { none: {} } } } } : {};
    const def = prepareClass({ class: name, description: autoSchemaDescription(now), properties: [], ...vectors }, db);
    def.properties = [];
    return db.add(def);
  } catch (e) {
    if (e instanceof SchemaError) throw new WriteError("class-name", `auto-schema: create collection: ${e.message}`);
    throw e;
  }
}

function vectorLength(state: ClassState, space: string): number | undefined {
  for (const shard of state.shards.values()) {
    for (const o of shard.values()) {
      const v = space === "" ? o.vector : o.vectors?.[space];
      if (v && v.length) return v.length;
    }
  }
  return undefined;
}

/**
 * Where the given vectors go, with the server's rules: a top-level vector belongs to the only named vector,
 * and vectors.default to the legacy vector. Throws WriteError("invalid") for what the class cannot take.
 */
function placeVectors(def: ClassDef, input: { vector?: number[]; vectors?: unknown }): Map<string, unknown> {
  const names = vectorSpaces(def).map((s) => s.name);
  const legacy = names.includes("");
  const placed = new Map<string, unknown>();
  const given = Object.entries(isPlainObject(input.vectors) ? (input.vectors as Record<string, unknown>) : {}).filter(([, v]) => !isEmptyVector(v));
  if (input.vector && input.vector.length) {
    if (!legacy && names.length > 1) throw new WriteError("invalid", `collection ${def.class} configuration does not have single vector index`);
    placed.set(legacy ? "" : names[0], input.vector);
  }
  for (const [name, v] of given) {
    if (legacy && name === "default") placed.set("", v);
    else if (legacy) {
      const extra = given.map(([n]) => n).filter((n) => n !== "default");
      throw new WriteError("invalid", `collection ${def.class} is configured without multiple named vectors, but received named vectors: [${extra.join(" ")}]`);
    } else if (!names.includes(name)) throw new WriteError("invalid", `collection ${def.class} does not have configuration for vector ${name}`);
    else placed.set(name, v);
  }
  return placed;
}

function isPlainObject(v: unknown): boolean {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** An empty array is dropped on decode, as if the vector had not been sent. */
function isEmptyVector(v: unknown): boolean {
  const plain = toPlain(v as never);
  return plain === null || plain === undefined || (Array.isArray(plain) && plain.length === 0);
}

/** Fills the vectors of an object: supplied ones win, text vectorizers embed the rest. */
function assignVectors(state: ClassState, obj: StoredObject, input: { vector?: number[]; vectors?: unknown }, previous?: StoredObject): void {
  const def = state.def;
  const placed = placeVectors(def, input);
  for (const space of vectorSpaces(def)) {
    let v: number[] | undefined;
    const given = toPlain((placed.get(space.name) ?? null) as never);
    if (given !== undefined && given !== null) {
      if (!isVector(given)) throw new WriteError("invalid", `vectors: target vector "${space.name}" must be a list of numbers`);
      v = given.map((x) => Math.fround(x));
    }
    if (!v && space.module) v = vectorize(def, space, obj.properties);
    if (!v && previous) v = space.name === "" ? previous.vector : previous.vectors?.[space.name];
    if (!v) continue;
    const existing = vectorLength(state, space.name);
    if (existing !== undefined && existing !== v.length && !(previous && state.count(obj.tenant ?? "") === 1)) {
      throw new WriteError(
        "vector",
        `put object: import into index ${def.class.toLowerCase()}: new node has a vector with length ${v.length}. Existing nodes have vectors with length ${existing}`,
      );
    }
    if (space.name === "") obj.vector = v;
    else obj.vectors = { ...(obj.vectors ?? {}), [space.name]: v };
  }
}

/**
 * Creates (or, in upsert mode, replaces) one object. Returns the stored object. Throws WriteError with the
 * bare cause; callers add their endpoint's prefix.
 */
export function writeObject(db: Database, input: ObjectInput, opts: WriteOptions): StoredObject {
  const nowMs = opts.now ?? Date.now();
  const now = new Date(nowMs);
  const name = upperFirst(input.class ?? "");
  if (!name) throw new WriteError("empty-class", "the given class is empty");
  let state = db.get(name);
  if (!state) {
    if (!opts.autoSchema) throw new WriteError("no-class", `class "${name}" not found in schema`);
    state = autoCreateClass(db, name, now);
  }
  const tenant = resolveTenant(state, input.tenant);
  const id = input.id ? parseUuid(input.id) : randomUUID();
  if (!id) throw new WriteError("invalid", `id in body must be of type uuid: "${input.id}"`);
  const shard = state.shard(tenant);
  const previous = shard.get(id);
  if (previous && opts.mode === "create") throw new WriteError("exists", `id '${id}' already exists`);
  const raw = input.properties ?? {};
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) {
    throw new WriteError("invalid", "properties must be an object");
  }
  let properties: Record<string, unknown>;
  try {
    properties = prepareProperties(state.def, raw as Record<string, unknown>, { autoSchema: opts.autoSchema, now });
  } catch (e) {
    if (e instanceof ValueError) throw new WriteError("invalid", e.message);
    throw e;
  }
  const obj: StoredObject = {
    id,
    class: state.def.class,
    properties,
    creationTimeUnix: input.creationTimeUnix ?? nowMs,
    lastUpdateTimeUnix: input.lastUpdateTimeUnix ?? input.creationTimeUnix ?? nowMs,
  };
  if (tenant) obj.tenant = tenant;
  assignVectors(state, obj, input, undefined);
  shard.set(id, obj);
  return obj;
}

/** Merges a PATCH into a stored object: given keys replace, null deletes, one level deep. */
export function mergeObject(
  state: ClassState,
  existing: StoredObject,
  patch: { properties?: unknown; vector?: number[]; vectors?: unknown },
  opts: { autoSchema: boolean; now?: number },
): void {
  const nowMs = opts.now ?? Date.now();
  const raw = (patch.properties ?? {}) as Record<string, unknown>;
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) throw new WriteError("invalid", "properties must be an object");
  const removed = Object.keys(raw).filter((k) => raw[k] === null);
  let given: Record<string, unknown>;
  try {
    given = prepareProperties(state.def, raw, { autoSchema: opts.autoSchema, now: new Date(nowMs) });
  } catch (e) {
    if (e instanceof ValueError) throw new WriteError("invalid", e.message);
    throw e;
  }
  const merged: Record<string, unknown> = { ...existing.properties, ...given };
  for (const key of removed) delete merged[lowerFirst(key)];
  const updated: StoredObject = { ...existing, properties: merged, lastUpdateTimeUnix: nowMs };
  delete updated.vector;
  delete updated.vectors;
  assignVectors(state, updated, patch, existing);
  Object.assign(existing, updated);
  if (!updated.vector) delete existing.vector;
}

/** A copy of a class definition safe to hand out (the stored one keeps changing under auto-schema). */
