// Role-based access as Weaviate's RBAC answers it: API keys of users with roles made of permissions per
// collection, and the forbidden texts that name the missing action and resource.

import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

/** The domains whose scope the double checks; "other" actions (roles, users, backups, …) are all or nothing. */
export type Domain = "collections" | "data" | "tenants" | "nodes" | "other";

/** A permission as stored: one action on one collection (or "*") and tenant (or "*"). */
export interface Grant {
  action: string;
  domain: Domain;
  collection: string;
  tenant: string;
  /** Of read_nodes: "verbose" also allows "minimal". */
  verbosity?: string;
}

export interface Role {
  name: string;
  grants: Grant[];
  /** The permissions as Weaviate lists them, where they hold more than the grants the double checks. */
  permissions?: unknown[];
}

export interface User {
  username: string;
  apiKey: string;
  roles: Role[];
  /** A key that may do everything (the plain --api-key next to a users file). */
  root?: true;
}

export interface UsersDocument {
  users: unknown[];
}

const ACTIONS: Record<string, Domain> = {
  read_collections: "collections",
  create_collections: "collections",
  update_collections: "collections",
  delete_collections: "collections",
  read_data: "data",
  create_data: "data",
  update_data: "data",
  delete_data: "data",
  read_tenants: "tenants",
  create_tenants: "tenants",
  update_tenants: "tenants",
  delete_tenants: "tenants",
  read_nodes: "nodes",
};

/** Weaviate's built-in roles, as its role listing shows them. */
const BUILTIN_PERMISSIONS = JSON.parse(readFileSync(fileURLToPath(new URL("./builtinRoles.json", import.meta.url)), "utf8")) as Array<{ name: string; permissions: Array<Record<string, unknown>> }>;
const OTHER_ACTIONS = new Set(BUILTIN_PERMISSIONS.flatMap((r) => r.permissions.map((p) => String(p.action))).filter((a) => !ACTIONS[a]));

export class UsersError extends Error {}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function text(v: unknown, fallback: string | undefined, where: string): string {
  if (v === undefined && fallback !== undefined) return fallback;
  if (typeof v !== "string" || !v) throw new UsersError(`${where} must be a non-empty string`);
  return v;
}

/** One permission of the file: Weaviate's shape (collection inside the domain member) or a flat "collection". */
function parseGrant(raw: unknown, where: string): Grant {
  if (!isObject(raw)) throw new UsersError(`${where} must be an object`);
  const action = text(raw.action, undefined, `${where}.action`);
  if (OTHER_ACTIONS.has(action)) return { action, domain: "other", collection: "*", tenant: "*" };
  const domain = ACTIONS[action];
  if (!domain) throw new UsersError(`${where}.action ${JSON.stringify(action)} is not one of ${[...Object.keys(ACTIONS), ...OTHER_ACTIONS].join(", ")}`);
  const scoped = isObject(raw[domain]) ? (raw[domain] as Record<string, unknown>) : {};
  const collection = text(scoped.collection ?? raw.collection, "*", `${where}.collection`);
  const tenant = text(scoped.tenant ?? raw.tenant, "*", `${where}.tenant`);
  if (domain === "nodes") return { action, domain, collection, tenant, verbosity: text(scoped.verbosity, "minimal", `${where}.verbosity`) };
  return { action, domain, collection, tenant };
}

/** The built-in roles; "root" is the role of the key that may do everything. */
export const BUILTIN_ROLES: Role[] = BUILTIN_PERMISSIONS.map((r) => ({
  name: r.name,
  grants: r.permissions.map((p, i) => parseGrant(p, `${r.name}.permissions[${i}]`)),
  permissions: r.permissions,
}));

export function parseUsers(doc: unknown): User[] {
  if (!isObject(doc) || !Array.isArray(doc.users)) throw new UsersError('a users file must be {"users": [...]}');
  const keys = new Set<string>();
  return doc.users.map((raw, i) => {
    const where = `users[${i}]`;
    if (!isObject(raw)) throw new UsersError(`${where} must be an object`);
    const user: User = { username: text(raw.username, undefined, `${where}.username`), apiKey: text(raw.apiKey, undefined, `${where}.apiKey`), roles: [] };
    if (keys.has(user.apiKey)) throw new UsersError(`${where}.apiKey is used twice`);
    keys.add(user.apiKey);
    const roles = raw.roles ?? [];
    if (!Array.isArray(roles)) throw new UsersError(`${where}.roles must be a list`);
    user.roles = roles.map((r, j) => {
      if (!isObject(r) || !Array.isArray(r.permissions)) throw new UsersError(`${where}.roles[${j}] must be {"name", "permissions": [...]}`);
      return { name: text(r.name, undefined, `${where}.roles[${j}].name`), grants: r.permissions.map((p, k) => parseGrant(p, `${where}.roles[${j}].permissions[${k}]`)) };
    });
    return user;
  });
}

export function readUsersFile(path: string): User[] {
  let doc: unknown;
  try {
    doc = JSON.parse(readFileSync(path, "utf8"));
  } catch (e) {
    throw new UsersError(`cannot read users file ${path}: ${(e as Error).message}`);
  }
  return parseUsers(doc);
}

/** What a request asks to do: the action on a collection ("*" for all), a tenant and an object where they count. */
export interface Need {
  action: string;
  collection: string;
  tenant?: string;
  object?: string;
  /** Of read_nodes: the output asked for. */
  verbosity?: string;
}

function covers(given: string, wanted: string): boolean {
  return given === "*" || given === wanted;
}

export function allows(user: User, need: Need): boolean {
  if (user.root) return true;
  const domain = ACTIONS[need.action] ?? "other";
  const scoped = (g: Grant) => {
    if (domain === "other") return true;
    if (!covers(g.collection, need.collection)) return false;
    if (domain === "nodes") return g.verbosity === "verbose" || need.verbosity !== "verbose";
    return domain === "collections" || covers(g.tenant, need.tenant ?? "*");
  };
  return user.roles.some((role) => role.grants.some((g) => g.action === need.action && scoped(g)));
}

/** The resource as the forbidden text names it. */
function resource(need: Need): string {
  const domain = ACTIONS[need.action];
  if (domain === "collections") return `[[Domain: collections, Collection: ${need.collection}]]`;
  if (domain === "tenants") return `[[Domain: tenants, Collection: ${need.collection}, Tenant: ${need.tenant ?? "*"}]]`;
  if (domain === "other" || domain === undefined) return `[[Domain: ${need.action.replace(/^[a-z]+_/, "")}]]`;
  if (domain === "nodes") return need.verbosity === "verbose" ? `[[Domain: nodes, Verbosity: verbose, Collection: ${need.collection}]]` : "[[Domain: nodes, Verbosity: minimal]]";
  return `[[Domain: data, Collection: ${need.collection}, Tenant: ${need.tenant ?? "*"}, Object: ${need.object ?? "*"}]]`;
}

export function forbiddenText(user: User, need: Need): string {
  return `rbac: authorization, forbidden action: user '${user.username}' has insufficient permissions to ${need.action} ${resource(need)}`;
}

/** A role in Weaviate's permission shape. */
export function roleView(r: Role): { name: string; permissions: unknown[] } {
  const scope = (g: Grant) => {
    if (g.domain === "collections") return { collection: g.collection };
    if (g.domain === "tenants") return { collection: g.collection, tenant: g.tenant };
    if (g.domain === "nodes") return { collection: g.collection, verbosity: g.verbosity };
    return { collection: g.collection, object: "*", tenant: g.tenant };
  };
  return { name: r.name, permissions: r.permissions ?? r.grants.map((g) => ({ action: g.action, [g.domain]: scope(g) })) };
}

/** GET /v1/users/own-info: the user and its roles; the key that may do everything holds "root". */
export function ownInfo(user: User, rbac: boolean): Record<string, unknown> {
  const held = user.root ? BUILTIN_ROLES.filter((r) => r.name === "root") : user.roles;
  const roles = rbac && held.length ? held.map(roleView) : null;
  return { groups: null, roles, username: user.username };
}
