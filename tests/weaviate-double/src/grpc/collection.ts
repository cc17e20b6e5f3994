// The class a call reads (by its name or an alias), after the user's permission for it, as every method
// of the road checks them.

import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { upperFirst } from "../db/schema.js";
import { ClassState } from "../db/store.js";
import { DoubleRequest } from "../http/request.js";
import { RpcError, rpcFail } from "./errors.js";

/** The class of a name or alias, after the user's permission for the class it names. */
export function readableClass(req: DoubleRequest, ctx: DoubleContext, collection: string | undefined, action: string, tenant?: string): ClassState {
  const name = upperFirst(collection ?? "");
  const state = ctx.db.resolve(name);
  const denied = forbidden(req, ctx, { action, collection: state?.def.class ?? name, tenant: tenant || undefined });
  if (denied) throw new RpcError("permission_denied", denied);
  if (!state) return rpcFail(`could not find class ${name} in schema`);
  return state;
}
