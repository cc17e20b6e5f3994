// /v1/aliases: other names of a class, which reads resolve to the class (create, list, read, repoint,
// delete). The schema keeps them: a class name and an alias never coincide.

import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { upperFirst } from "../db/schema.js";
import { T } from "../json/bind.js";
import { Reply, emptyReply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody, queryParam } from "../http/request.js";
import { Router } from "../http/router.js";

const AliasModel = T.struct("Alias", { alias: T.string(), class: T.string() });

const view = (alias: string, className: string) => ({ alias, class: className });
const schemaFailure = (step: string, message: string) => errorList(500, `updating schema: ${step}: ${message}`);

/** Under RBAC a change of aliases needs its own action; without it nothing is changed. */
function aliasRefusal(req: DoubleRequest, ctx: DoubleContext, action: "create_aliases" | "update_aliases" | "delete_aliases"): Reply | null {
  const text = forbidden(req, ctx, { action, collection: "*" });
  return text ? errorList(403, text) : null;
}

function createAlias(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<{ alias?: string; class?: string }>(req, AliasModel, true);
  if (!body.ok) return body.reply;
  const refused = aliasRefusal(req, ctx, "create_aliases");
  if (refused) return refused;
  const alias = upperFirst(body.value?.alias ?? "");
  const target = ctx.db.get(body.value?.class ?? "");
  if (!alias) return errorList(422, "alias name is required");
  if (ctx.db.get(alias)) return schemaFailure("TYPE_CREATE_ALIAS", `create alias: class ${alias} already exists`);
  if (ctx.db.isAlias(alias)) return schemaFailure("TYPE_CREATE_ALIAS", `create alias: alias ${alias} already exists`);
  if (!target) return schemaFailure("TYPE_CREATE_ALIAS", `create alias: class ${upperFirst(body.value?.class ?? "")} does not exist`);
  ctx.db.aliases.set(alias, target.def.class);
  return jsonReply(200, view(alias, target.def.class));
}

function listAliases(req: DoubleRequest, ctx: DoubleContext): Reply {
  const only = queryParam(req, "class");
  const aliases = [...ctx.db.aliases].filter(([, c]) => only === undefined || c === upperFirst(only)).map(([a, c]) => view(a, c));
  return jsonReply(200, { aliases });
}

function getAlias(req: DoubleRequest, ctx: DoubleContext): Reply {
  const alias = upperFirst(req.params.aliasName);
  const target = ctx.db.aliases.get(alias);
  return target ? jsonReply(200, view(alias, target)) : emptyReply(404);
}

function replaceAlias(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<{ class?: string }>(req, AliasModel, true);
  if (!body.ok) return body.reply;
  const refused = aliasRefusal(req, ctx, "update_aliases");
  if (refused) return refused;
  const alias = upperFirst(req.params.aliasName);
  if (!ctx.db.isAlias(alias)) return emptyReply(404);
  const target = ctx.db.get(body.value?.class ?? "");
  if (!target) return schemaFailure("TYPE_REPLACE_ALIAS", `replace alias: class ${upperFirst(body.value?.class ?? "")} does not exist`);
  ctx.db.aliases.set(alias, target.def.class);
  return jsonReply(200, view(alias, target.def.class));
}

function deleteAlias(req: DoubleRequest, ctx: DoubleContext): Reply {
  const refused = aliasRefusal(req, ctx, "delete_aliases");
  if (refused) return refused;
  const alias = upperFirst(req.params.aliasName);
  if (!ctx.db.aliases.delete(alias)) return emptyReply(404);
  return emptyReply(204);
}

export function addAliasRoutes(router: Router<DoubleContext>): void {
  router
    .add("POST", "/v1/aliases", createAlias)
    .add("GET", "/v1/aliases", listAliases)
    .add("GET", "/v1/aliases/{aliasName}", getAlias)
    .add("PUT", "/v1/aliases/{aliasName}", replaceAlias)
    .add("DELETE", "/v1/aliases/{aliasName}", deleteAlias);
}
