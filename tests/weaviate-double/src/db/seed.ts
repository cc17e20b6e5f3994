// Loading a seed document (classes, tenants, objects) into a fresh database through the same rules the
// API applies, so that a seed cannot hold what a real server would refuse.

import { readFileSync } from "node:fs";
import { JsonValue, decodeJson, isJsonObject, toPlain } from "../json/decode.js";
import { bind } from "../json/bind.js";
import { ClassModel, ObjectModel } from "../json/models.js";
import { ObjectInput, WriteError, writeObject } from "./objects.js";
import { ClassDef, SchemaError, prepareClass } from "./schema.js";
import { Database, TenantStatus } from "./store.js";
import { own } from "../own.js";
import { Profile } from "../profile/profile.js";

export interface SeedDocument {
  classes?: unknown[];
  /** Tenants of multi-tenant classes: class name -> list of {name, activityStatus?}. */
  tenants?: Record<string, Array<{ name: string; activityStatus?: string }>>;
  objects?: unknown[];
  /** RBAC users, in the shape of a users file's "users" member. */
  users?: unknown[];
}

export class SeedError extends Error {}

const STATUS: Record<string, TenantStatus> = { HOT: "HOT", ACTIVE: "HOT", COLD: "COLD", INACTIVE: "COLD", FROZEN: "FROZEN", OFFLOADED: "FROZEN" };

export function readSeedFile(path: string): SeedDocument {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch (e) {
    throw new SeedError(`cannot read seed file ${path}: ${(e as Error).message}`);
  }
  try {
    return JSON.parse(text) as SeedDocument;
  } catch (e) {
    throw new SeedError(`seed file ${path} is not JSON: ${(e as Error).message}`);
  }
}

/** Builds a database from a seed. Throws SeedError naming the entry that a real server would refuse. */
export function loadSeed(seed: SeedDocument, profile: Profile): Database {
  const db = new Database(profile);
  // Round-trip through the API's decoder so that numbers keep their literal form, as request bodies do.
  const decoded = decodeJson(JSON.stringify(seed ?? {}));
  if (!decoded.ok || !isJsonObject(decoded.value)) throw new SeedError("a seed must be a JSON object");
  const doc = decoded.value;
  const classes = Array.isArray(doc.classes) ? doc.classes : [];
  classes.forEach((raw, i) => {
    const bound = bind(raw as JsonValue, ClassModel);
    if (!bound.ok) throw new SeedError(`seed class #${i}: ${bound.message}`);
    try {
      db.add(prepareClass(toPlain(bound.value as never) as Partial<ClassDef>, db));
    } catch (e) {
      if (e instanceof SchemaError) throw new SeedError(`seed class #${i}: ${e.message}`);
      throw e;
    }
  });
  for (const [className, tenants] of Object.entries(seed.tenants ?? {})) {
    const state = db.get(className);
    if (!state || !state.multiTenant) throw new SeedError(`seed tenants: class ${className} is not a multi-tenant class of the seed`);
    for (const t of tenants) {
      const status = own(STATUS, t.activityStatus ?? "HOT");
      if (!status || !/^[A-Za-z0-9\-_]{1,64}$/.test(t.name)) throw new SeedError(`seed tenants: invalid tenant ${JSON.stringify(t)} of class ${className}`);
      state.tenants.set(t.name, status);
    }
  }
  const objects = Array.isArray(doc.objects) ? doc.objects : [];
  objects.forEach((raw, i) => {
    const bound = bind(raw as JsonValue, ObjectModel);
    if (!bound.ok) throw new SeedError(`seed object #${i}: ${bound.message}`);
    try {
      writeObject(db, bound.value as ObjectInput, { autoSchema: false, mode: "create", now: (bound.value as ObjectInput).creationTimeUnix });
    } catch (e) {
      if (e instanceof WriteError) throw new SeedError(`seed object #${i}: ${e.message}`);
      throw e;
    }
  });
  return db;
}
