// The checks handlers make against the user of a request. Without RBAC users every check passes.

import { DoubleContext } from "../context.js";
import { Reply, errorList } from "../http/reply.js";
import { DoubleRequest } from "../http/request.js";
import { Need, User, allows, forbiddenText } from "./rbac.js";

/** The user behind an API key: one of the RBAC users, or the plain key, which may do everything. */
export function keyUser(ctx: DoubleContext, token: string): User | undefined {
  const rbacUser = ctx.users?.find((u) => u.apiKey === token);
  if (rbacUser) return rbacUser;
  if (ctx.apiKey !== undefined && token === ctx.apiKey) return { username: "admin", apiKey: token, roles: [], root: true };
  return undefined;
}

/** The forbidden text when the request's user may not do this, else null. */
export function forbidden(req: DoubleRequest, ctx: DoubleContext, need: Need): string | null {
  if (!ctx.users || !req.user) return null;
  return allows(req.user, need) ? null : forbiddenText(req.user, need);
}

/** Whether the request's user may do this (always without RBAC). */
export function permitted(req: DoubleRequest, ctx: DoubleContext, need: Need): boolean {
  return forbidden(req, ctx, need) === null;
}

/**
 * The 403 of a data route when the user may not take the action; `wrapped` routes carry the text twice, in
 * the objects use case's "msg:… code:403 err:…" form.
 */
export function dataRefusal(req: DoubleRequest, ctx: DoubleContext, need: Need, wrapped = false): Reply | null {
  const text = forbidden(req, ctx, need);
  if (text === null) return null;
  return errorList(403, wrapped ? `msg:${text} code:403 err:${text}` : text);
}
