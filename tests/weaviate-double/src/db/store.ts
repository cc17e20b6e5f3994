// The in-memory database: classes in creation order, their objects per tenant, and tenants.

import { createHash } from "node:crypto";
import { own } from "../own.js";
import { embedText } from "../search/vectorizer.js";
import { Profile } from "../profile/profile.js";
import { ClassDef, TEXT_VECTORIZERS, isTextType, upperFirst } from "./schema.js";

export interface StoredObject {
  id: string;
  class: string;
  tenant?: string;
  properties: Record<string, unknown>;
  creationTimeUnix: number;
  lastUpdateTimeUnix: number;
  /** The legacy (unnamed) vector, when the class has one. */
  vector?: number[];
  /** Named vectors, for classes configured with vectorConfig. */
  vectors?: Record<string, number[]>;
}

export type TenantStatus = "HOT" | "COLD" | "FROZEN";

const byId = (a: StoredObject, b: StoredObject) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

/**
 * One shard's objects by canonical id, with their UUID order kept alongside, so that a cursor page costs a
 * binary search and the page instead of sorting the whole shard on every request.
 */
export class Shard extends Map<string, StoredObject> {
  /** The objects in id order; undefined once an insert falls inside it (rebuilt on the next read). */
  private order: StoredObject[] | undefined = [];

  // Without entries: Map's constructor would call set() before `order` exists.
  constructor() {
    super();
  }

  override set(id: string, obj: StoredObject): this {
    const order = this.order;
    if (order) {
      if (this.has(id)) order[this.indexAfter(id) - 1] = obj;
      else if (!order.length || order[order.length - 1].id < id) order.push(obj);
      else this.order = undefined;
    }
    return super.set(id, obj);
  }
  override delete(id: string): boolean {
    if (this.has(id) && this.order) this.order.splice(this.indexAfter(id) - 1, 1);
    return super.delete(id);
  }
  override clear(): void {
    this.order = [];
    super.clear();
  }
  /** All objects in UUID order (how Weaviate lists them); shared, so never to be changed by the reader. */
  sorted(): readonly StoredObject[] {
    if (!this.order) this.order = [...this.values()].sort(byId);
    return this.order;
  }
  /** Up to `limit` objects whose ids come after `after`, in UUID order. */
  after(after: string, limit: number): StoredObject[] {
    const start = this.indexAfter(after);
    return this.sorted().slice(start, start + Math.max(0, limit));
  }
  /** The position of the first object whose id is greater than `id`. */
  private indexAfter(id: string): number {
    const order = this.sorted();
    let lo = 0;
    let hi = order.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (order[mid].id <= id) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
}

export class ClassState {
  /** Objects per tenant ("" for a class without multi-tenancy), keyed by canonical id. */
  readonly shards = new Map<string, Shard>();
  readonly tenants = new Map<string, TenantStatus>();
  constructor(public def: ClassDef) {
    if (!this.multiTenant) this.shards.set("", new Shard());
  }
  get multiTenant(): boolean {
    return !!this.def.multiTenancyConfig?.enabled;
  }
  shard(tenant: string): Shard {
    let s = this.shards.get(tenant);
    if (!s) {
      s = new Shard();
      this.shards.set(tenant, s);
    }
    return s;
  }
  /** All objects of one shard in UUID order (how Weaviate lists them). */
  sorted(tenant: string): readonly StoredObject[] {
    return this.shards.get(tenant)?.sorted() ?? [];
  }
  /** A cursor page: up to `limit` objects of one shard after the id `after`, in UUID order. */
  after(tenant: string, after: string, limit: number): StoredObject[] {
    return this.shards.get(tenant)?.after(after, limit) ?? [];
  }
  count(tenant: string): number {
    return this.shards.get(tenant)?.size ?? 0;
  }
}

/** The one node of the double's cluster. */
export const NODE_NAME = "node1";

const SHARD_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/**
 * The name of a class's shard: a tenant's own name, else 12 letters and digits that Weaviate picks at
 * random (here derived from the class name, so that it stays the same across runs).
 */
export function shardName(state: ClassState, tenant: string): string {
  if (tenant) return tenant;
  const bytes = createHash("sha256").update(state.def.class.toLowerCase()).digest();
  const chars = [...bytes.subarray(0, 12)].map((b) => SHARD_ALPHABET[b % SHARD_ALPHABET.length]);
  // Mixed like a random name: at least a capital, a small letter and a digit.
  chars[1] = SHARD_ALPHABET[bytes[20] % 26];
  chars[5] = SHARD_ALPHABET[26 + (bytes[21] % 26)];
  chars[8] = SHARD_ALPHABET[52 + (bytes[22] % 10)];
  return chars.join("");
}

/** One vector space of a class: the legacy vector (name "") or a named vector. */
export interface VectorSpace {
  name: string;
  /** The text vectorizer module, or null for "none". */
  module: string | null;
  moduleConfig: Record<string, unknown>;
  distance: string;
}

export function vectorSpaces(def: ClassDef): VectorSpace[] {
  if (def.vectorConfig && Object.keys(def.vectorConfig).length) {
    return Object.entries(def.vectorConfig).map(([name, vc]) => {
      const mod = Object.keys(vc.vectorizer ?? {})[0] ?? "none";
      return {
        name,
        module: TEXT_VECTORIZERS.includes(mod) ? mod : null,
        moduleConfig: ((vc.vectorizer ?? {})[mod] as Record<string, unknown>) ?? {},
        distance: String(vc.vectorIndexConfig?.distance ?? "cosine"),
      };
    });
  }
  const mod = def.vectorizer && TEXT_VECTORIZERS.includes(def.vectorizer) ? def.vectorizer : null;
  return [
    {
      name: "",
      module: mod,
      moduleConfig: (mod ? (def.moduleConfig?.[mod] as Record<string, unknown>) : undefined) ?? {},
      distance: String(def.vectorIndexConfig?.distance ?? "cosine"),
    },
  ];
}

function splitCamel(name: string): string {
  return name.replace(/([a-z0-9])([A-Z])/g, "$1 $2");
}

/** The text a text2vec module would embed for an object: class name and text properties, sorted by name. */
export function vectorizationText(def: ClassDef, space: VectorSpace, properties: Record<string, unknown>): string {
  const parts: string[] = [];
  if (space.moduleConfig.vectorizeClassName !== false) parts.push(splitCamel(def.class));
  const props = [...(def.properties ?? [])].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  // A named vector may name the properties it is made from.
  const only = Array.isArray(space.moduleConfig.properties) ? (space.moduleConfig.properties as unknown[]) : null;
  for (const p of props) {
    if (!isTextType(p.dataType[0]) || (only && !only.includes(p.name))) continue;
    const mc = (p.moduleConfig?.[space.module ?? ""] ?? {}) as Record<string, unknown>;
    if (mc.skip === true) continue;
    const value = own(properties, p.name);
    if (value === undefined) continue;
    const text = Array.isArray(value) ? value.join(" ") : String(value);
    parts.push(mc.vectorizePropertyName === true ? `${splitCamel(p.name)} ${text}` : text);
  }
  return parts.join(" ");
}

export function vectorize(def: ClassDef, space: VectorSpace, properties: Record<string, unknown>): number[] {
  return embedText(vectorizationText(def, space, properties));
}

export class Database {
  readonly classes = new Map<string, ClassState>();
  /** Other names of classes: alias → class. */
  readonly aliases = new Map<string, string>();
  constructor(readonly profile: Profile) {}

  isAlias(name: string): boolean {
    return this.aliases.has(upperFirst(name));
  }
  /** A class by its name or by one of its aliases. */
  resolve(name: string): ClassState | undefined {
    return this.get(name) ?? this.get(this.aliases.get(upperFirst(name)) ?? "");
  }

  names(): string[] {
    return [...this.classes.keys()];
  }
  /** Exact lookup after upper-casing the first letter, as schema and object paths do. */
  get(name: string): ClassState | undefined {
    return this.classes.get(upperFirst(name));
  }
  /** Case-insensitive lookup, as the object index lookup does. */
  getLoose(name: string): ClassState | undefined {
    const exact = this.get(name);
    if (exact) return exact;
    const lower = name.toLowerCase();
    for (const [k, v] of this.classes) if (k.toLowerCase() === lower) return v;
    return undefined;
  }
  add(def: ClassDef): ClassState {
    const state = new ClassState(def);
    this.classes.set(def.class, state);
    return state;
  }
  remove(name: string): void {
    const className = upperFirst(name);
    this.classes.delete(className);
    for (const [alias, target] of this.aliases) if (target === className) this.aliases.delete(alias);
  }
}
