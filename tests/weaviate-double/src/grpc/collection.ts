// The class a call reads, after the user's permission for it, as every method of the road checks them.

import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { upperFirst } from "../db/schema.js";
import { ClassState } from "../db/store.js";
import { DoubleRequest } from "../http/request.js";
import { RpcError, rpcFail } from "./errors.js";

export function readableClass(req: DoubleRequest, ctx: DoubleContext, collection: string | undefined, action: string, tenant?: string): ClassState {
  const name = upperFirst(collection ?? "");
  const denied = forbidden(req, ctx, { action, collection: name, tenant: tenant || undefined });
  if (denied) throw new RpcError("permission_denied", denied);
  const state = ctx.db.get(name);
  if (!state) return rpcFail(`could not find class ${name} in schema`);
  return state;
}
