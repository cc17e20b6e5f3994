// What the REST Search routes share: their refusals (answered as {"error":[{"message":...}]}, the one error
// shape of these routes, bind errors included), the first checks of every request, and the tenant.

import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { resolveTenant, WriteError } from "../db/objects.js";
import { upperFirst } from "../db/schema.js";
import { ClassState } from "../db/store.js";
import { TypeSpec } from "../json/bind.js";
import { whereModelRefusal } from "../json/models.js";
import { Reply, errorList } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";

/** A request the route refuses, with the status it answers. */
export class Refusal extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
  }
}

export const refuse = (status: number, message: string): never => {
  throw new Refusal(status, message);
};

export const REST_SEARCH_OFF = "rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable";

/**
 * Binds the body and runs the checks every route makes first, in the server's order: reserved fields, the
 * user's read access, the feature switch, then the collection.
 */
export function openRequest<B>(req: DoubleRequest, ctx: DoubleContext, model: TypeSpec, reserved: readonly string[]): { body: B; state: ClassState } {
  const bound = bindBody<B>(req, model, true);
  if (!bound.ok) throw new Refusal(bound.reply.status, (JSON.parse(String(bound.reply.body)) as { message: string }).message);
  const body = bound.value as B & Record<string, unknown>;
  const badWhere = body.where === undefined ? null : whereModelRefusal(body.where, "where");
  if (badWhere) refuse(422, badWhere);
  for (const name of reserved) if (body[name] !== undefined) refuse(422, `${name} is not yet supported`);
  const denied = forbidden(req, ctx, { action: "read_data", collection: upperFirst(req.params.collection), tenant: typeof body.tenant === "string" ? body.tenant : undefined });
  if (denied) refuse(403, denied);
  if (ctx.restSearch === "off") refuse(422, REST_SEARCH_OFF);
  const state = ctx.db.get(req.params.collection);
  if (!state) refuse(404, `could not find collection ${upperFirst(req.params.collection)} in schema`);
  return { body, state: state! };
}

/**
 * The shard a request reads: an unknown tenant is a 404, every other tenant problem a 422. Searches word it
 * as the search they run (`wrap`: "object search" or "object vector search"), the count bare.
 */
export function tenantOf(state: ClassState, tenant: string | undefined, wrap?: "object search" | "object vector search"): string {
  try {
    return resolveTenant(state, tenant);
  } catch (e) {
    if (!(e instanceof WriteError)) throw e;
    const message = wrap ? `explorer: get class: vector search: ${wrap} at index ${state.def.class.toLowerCase()}: ${e.message}` : e.message;
    return refuse(e.message.startsWith("tenant not found") ? 404 : 422, message);
  }
}

/** Runs a handler and answers its refusal, if any, in the routes' error shape. */
export function answering(handler: (req: DoubleRequest, ctx: DoubleContext) => Reply) {
  return (req: DoubleRequest, ctx: DoubleContext): Reply => {
    try {
      return handler(req, ctx);
    } catch (e) {
      if (e instanceof Refusal) return errorList(e.status, e.message);
      throw e;
    }
  };
}
