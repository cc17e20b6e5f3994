// The roles API of RBAC: the role listing, creating a role, and assigning roles to a user.

import { forbidden } from "../auth/access.js";
import { BUILTIN_ROLES, Role, roleView } from "../auth/rbac.js";
import { DoubleContext } from "../context.js";
import { T } from "../json/bind.js";
import { Reply, emptyReply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";

const RoleModel = T.struct("Role", { name: T.string(), permissions: T.any });
const AssignModel = T.struct("AssignRoleToUserBody", { roles: T.slice(T.string(), "[]string"), userType: T.string() });

/** Roles a user may be given: the built-in ones, those of the users file and those created since. */
function knownRoles(ctx: DoubleContext): Role[] {
  const out = new Map<string, Role>(BUILTIN_ROLES.map((r) => [r.name, r]));
  for (const r of [...(ctx.users ?? []).flatMap((u) => u.roles), ...ctx.createdRoles]) if (!out.has(r.name)) out.set(r.name, r);
  return [...out.values()];
}

function refusal(req: DoubleRequest, ctx: DoubleContext, action: string): Reply | null {
  const text = forbidden(req, ctx, { action, collection: "*" });
  return text ? errorList(403, text) : null;
}

function listRoles(req: DoubleRequest, ctx: DoubleContext): Reply {
  const refused = refusal(req, ctx, "read_roles");
  if (refused) return refused;
  // Only a key that holds root sees the root role.
  const visible = knownRoles(ctx).filter((r) => r.name !== "root" || req.user?.root);
  return jsonReply(200, visible.sort((a, b) => (a.name < b.name ? -1 : 1)).map(roleView));
}

function createRole(req: DoubleRequest, ctx: DoubleContext): Reply {
  const bound = bindBody<{ name?: string; permissions?: unknown }>(req, RoleModel, true);
  if (!bound.ok) return bound.reply;
  const refused = refusal(req, ctx, "create_roles");
  if (refused) return refused;
  const name = bound.value?.name ?? "";
  if (BUILTIN_ROLES.some((r) => r.name === name)) return errorList(400, `you cannot create role with the same name as built-in role ${name}`);
  if (knownRoles(ctx).some((r) => r.name === name)) return errorList(409, `role with name ${name} already exists`);
  if (!name) return errorList(422, "role has to have name");
  ctx.createdRoles.push({ name, grants: [], permissions: Array.isArray(bound.value?.permissions) ? bound.value.permissions : [] });
  return emptyReply(201);
}

function assignRoles(req: DoubleRequest, ctx: DoubleContext): Reply {
  const bound = bindBody<{ roles?: string[] }>(req, AssignModel, true);
  if (!bound.ok) return bound.reply;
  const refused = refusal(req, ctx, "assign_and_revoke_users");
  if (refused) return refused;
  const user = ctx.users?.find((u) => u.username === req.params.id);
  if (!user) return errorList(404, `user ${req.params.id} not found`);
  const roles = (bound.value?.roles ?? []).map((name) => knownRoles(ctx).find((r) => r.name === name));
  if (roles.some((r) => !r)) return errorList(400, "one or more of the roles you want to assign doesn't exist");
  for (const role of roles as Role[]) if (!user.roles.some((r) => r.name === role.name)) user.roles.push(role);
  return emptyReply(200);
}

export function addAuthzRoutes(router: Router<DoubleContext>): void {
  router
    .add("GET", "/v1/authz/roles", listRoles)
    .add("POST", "/v1/authz/roles", createRole)
    .add("POST", "/v1/authz/users/{id}/assign", assignRoles);
}
