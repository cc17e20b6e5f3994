// What the connection's API key may do, from Weaviate's GET /v1/users/own-info. The answer lists the
// key's roles and their permissions; a permission names its collection (and tenant) by pattern, as
// Weaviate's role-based access matches them: the first letter taken in upper case, "*" standing for any
// run of characters, the whole name matched.
import { isRecord, memberOf } from "./records";

// The actions the workbench asks about.
export type KeyAction = "read_collections" | "create_collections" | "create_data" | "update_data" | "delete_data";

interface Grant {
  action: string;
  collection: string;
  tenant: string;
}

// Known: the permissions of every role of the key (none for a key without a role). Unknown: a server
// without own-info, or one that reports no roles at all (also its answer when role-based access is off).
export type KeyRights = { known: true; grants: readonly Grant[] } | { known: false; roleless: boolean };

export const UNKNOWN_RIGHTS: KeyRights = { known: false, roleless: false };

function patternOf(text: unknown): string {
  return typeof text === "string" && text !== "" ? text : "*";
}

function grantsOf(role: unknown): Grant[] {
  const permissions = memberOf(role, "permissions");
  if (!Array.isArray(permissions)) return [];
  return permissions.flatMap((permission): Grant[] => {
    const action = memberOf(permission, "action");
    if (typeof action !== "string") return [];
    // The scope sits in the member of the permission's domain: "collections", "data", "tenants", ...
    const scope = Object.values(isRecord(permission) ? permission : {}).find(isRecord);
    return [{ action, collection: patternOf(memberOf(scope, "collection")), tenant: patternOf(memberOf(scope, "tenant")) }];
  });
}

// The rights an own-info body tells; `roles: null` leaves them unknown.
export function keyRightsOf(body: unknown): KeyRights {
  const roles = memberOf(body, "roles");
  if (!Array.isArray(roles)) return { known: false, roleless: roles === null && isRecord(body) };
  return { known: true, grants: roles.flatMap(grantsOf) };
}

function upperFirst(name: string): string {
  return name.charAt(0).toUpperCase() + name.slice(1);
}

// Whether a collection (or tenant) pattern of a permission covers `name`.
export function patternCovers(pattern: string, name: string, capitalise = true): boolean {
  const parts = (capitalise ? upperFirst(pattern) : pattern).split("*").map((part) => part.replace(/[.+?^${}()|[\]\\]/g, "\\$&"));
  return new RegExp("^" + parts.join(".*") + "$", "s").test(capitalise ? upperFirst(name) : name);
}

// Whether the key may take `action` on class `className` (and tenant, where one is chosen). Unknown
// rights allow everything: the server decides.
export function mayDo(rights: KeyRights, action: KeyAction, className: string, tenant = ""): boolean {
  if (!rights.known) return true;
  return rights.grants.some(
    (grant) =>
      grant.action === action &&
      patternCovers(grant.collection, className) &&
      (tenant === "" || grant.tenant === "*" || patternCovers(grant.tenant, tenant, false)),
  );
}

// The tooltip of an action the key's rights do not allow.
export const NOT_ALLOWED = "This API key's role does not allow this.";

// Whether the key may take `action` on some collection (for one whose name is not known yet).
export function mayDoSomewhere(rights: KeyRights, action: KeyAction): boolean {
  return !rights.known || rights.grants.some((grant) => grant.action === action);
}

// Whether the key may take the Insert tab's write: a new class (whose name is not known yet), one
// object (create), or a batch, which Weaviate checks for update and then create.
export function mayInsert(rights: KeyRights, mode: "schema" | "object" | "batch", className: string, tenant = ""): boolean {
  if (mode === "schema") return mayDoSomewhere(rights, "create_collections");
  const create = mayDo(rights, "create_data", className, tenant);
  return mode === "object" ? create : create && mayDo(rights, "update_data", className, tenant);
}

// The key's permissions name no collection it may read.
export function readsNoCollection(rights: KeyRights): boolean {
  return rights.known && !rights.grants.some((grant) => grant.action === "read_collections");
}
