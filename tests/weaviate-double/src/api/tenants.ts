// /v1/schema/{class}/tenants: list, read, create, update, delete. Status names go in as either generation
// (ACTIVE or HOT...) and always come out as the internal ones (HOT, COLD, FROZEN and the moves between).

import { forbidden, permitted } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { upperFirst } from "../db/schema.js";
import { ClassState, TenantStatus } from "../db/store.js";
import { StringListModel, TenantListModel } from "../json/models.js";
import { Reply, emptyReply, errorList, frameworkError, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";
import { own } from "../own.js";

const TENANT_NAME = /^[A-Za-z0-9\-_]{1,64}$/;
const STATUS_IN: Record<string, TenantStatus> = { HOT: "HOT", ACTIVE: "HOT", COLD: "COLD", INACTIVE: "COLD", FROZEN: "FROZEN", OFFLOADED: "FROZEN" };
/** Creation takes active or inactive tenants only; offloading is an update. */
const CREATE_STATUSES: TenantStatus[] = ["HOT", "COLD"];
const MAX_UPDATE = 100;

const QUERY_PREFIX = "failed to execute query: could not get tenants: could not get tenants: ";

/** The class of a tenant request, or the refusal; `query` words it as the read path through the cluster does. */
function tenantClass(req: DoubleRequest, ctx: DoubleContext, query: boolean): { state: ClassState } | { reply: Reply } {
  const prefix = query ? QUERY_PREFIX : "";
  const state = ctx.db.get(req.params.className);
  if (!state) return { reply: errorList(422, query ? `${prefix}class not found` : `class "${req.params.className}" not found`) };
  if (!state.multiTenant) return { reply: errorList(422, `${prefix}multi-tenancy is not enabled for class "${state.def.class}"`) };
  return { state };
}

/** The refusal when the user may not take this action on the class's tenants (any tenant: "*"). */
function denied(req: DoubleRequest, ctx: DoubleContext, action: string, tenant = "*"): Reply | null {
  const text = forbidden(req, ctx, { action, collection: upperFirst(req.params.className), tenant });
  return text === null ? null : errorList(403, text);
}

function listTenants(req: DoubleRequest, ctx: DoubleContext): Reply {
  const found = tenantClass(req, ctx, true);
  if ("reply" in found) return found.reply;
  // A user sees only the tenants it may read.
  const collection = found.state.def.class;
  const visible = [...found.state.tenants].filter(([tenant]) => permitted(req, ctx, { action: "read_tenants", collection, tenant }));
  return jsonReply(200, visible.map(([name, activityStatus]) => ({ activityStatus, name })));
}

function getTenant(req: DoubleRequest, ctx: DoubleContext): Reply {
  const refused = denied(req, ctx, "read_tenants", req.params.tenantName);
  if (refused) return refused;
  const found = tenantClass(req, ctx, true);
  if ("reply" in found) return found.reply;
  const status = found.state.tenants.get(req.params.tenantName);
  if (!status) return emptyReply(404);
  return req.method === "HEAD" ? emptyReply(200) : jsonReply(200, { activityStatus: status, name: req.params.tenantName });
}

type TenantInput = { name?: string; activityStatus?: string };

const MODEL_STATUSES = ["ACTIVE", "INACTIVE", "OFFLOADED", "OFFLOADING", "ONLOADING", "HOT", "COLD", "FROZEN", "FREEZING", "UNFREEZING"];

/** Checks every entry before any is applied; returns the refusal or the statuses (undefined: not given). */
function checkTenants(list: TenantInput[], creating: boolean): { error: string } | { statuses: Array<TenantStatus | undefined> } {
  if (!creating && list.length > MAX_UPDATE) {
    return { error: `maximum number of tenants allowed to be updated simultaneously is ${MAX_UPDATE}. Please reduce the number of tenants in your request and try again` };
  }
  const statuses: Array<TenantStatus | undefined> = [];
  for (const [i, t] of list.entries()) {
    const name = t?.name ?? "";
    if (!TENANT_NAME.test(name)) {
      return {
        error: `tenant name at index ${i}:  '${name}' is not a valid tenant name. should only contain alphanumeric characters (a-z, A-Z, 0-9), underscore (_), and hyphen (-), with a length between 1 and 64 characters`,
      };
    }
    const status = t.activityStatus ? own(STATUS_IN, t.activityStatus) : undefined;
    const allowed = creating ? (CREATE_STATUSES as string[]) : ["HOT", "COLD", "FROZEN"];
    if ((t.activityStatus && !status) || (status && !allowed.includes(status)) || (!creating && !status)) {
      return { error: `invalid activity status '${status ?? t.activityStatus ?? ""}' for tenant "${name}"` };
    }
    statuses.push(status);
  }
  return { statuses };
}

/** The status a move answers with: a tenant going to or coming from offload storage is on its way. */
function answeredStatus(from: TenantStatus | undefined, to: TenantStatus): string {
  if (to === "FROZEN" && from !== "FROZEN") return "FREEZING";
  if (from === "FROZEN" && to !== "FROZEN") return "UNFREEZING";
  return to;
}

function writeTenants(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<TenantInput[]>(req, TenantListModel, true);
  if (!body.ok) return body.reply;
  // The model's own enumeration, checked with the body before anything else.
  const unknown = (body.value ?? []).find((t) => t?.activityStatus !== undefined && t.activityStatus !== "" && !MODEL_STATUSES.includes(t.activityStatus));
  if (unknown) return frameworkError(606, `activityStatus in body should be one of [${MODEL_STATUSES.join(" ")}]`);
  const refused = denied(req, ctx, req.method === "POST" ? "create_tenants" : "update_tenants");
  if (refused) return refused;
  const found = tenantClass(req, ctx, false);
  if ("reply" in found) return found.reply;
  const { state } = found;
  const list = (body.value ?? []).map((t) => t ?? {});
  const creating = req.method === "POST";
  const checked = checkTenants(list, creating);
  if ("error" in checked) return errorList(422, checked.error);
  if (!creating) {
    const missing = list.find((t) => !state.tenants.has(t.name!));
    if (missing) return errorList(422, `tenant "${missing.name}" not found`);
  }
  const out = list.map((t, i) => {
    const status = checked.statuses[i];
    const before = state.tenants.get(t.name!);
    if (!creating || before === undefined) state.tenants.set(t.name!, status ?? "HOT");
    // A create echoes the request after rewriting the status names; an update reads the tenants back.
    if (creating) return status ? { activityStatus: status, name: t.name } : { name: t.name };
    return { activityStatus: answeredStatus(before, status!), name: t.name };
  });
  return jsonReply(200, out);
}

function deleteTenants(req: DoubleRequest, ctx: DoubleContext): Reply {
  const body = bindBody<string[]>(req, StringListModel, true);
  if (!body.ok) return body.reply;
  const refused = denied(req, ctx, "delete_tenants");
  if (refused) return refused;
  const found = tenantClass(req, ctx, false);
  if ("reply" in found) return found.reply;
  for (const name of body.value ?? []) {
    found.state.tenants.delete(name);
    found.state.shards.delete(name);
  }
  return emptyReply(200);
}

export function addTenantRoutes(router: Router<DoubleContext>): void {
  router
    .add("GET", "/v1/schema/{className}/tenants", listTenants)
    .add("POST", "/v1/schema/{className}/tenants", writeTenants)
    .add("PUT", "/v1/schema/{className}/tenants", writeTenants)
    .add("DELETE", "/v1/schema/{className}/tenants", deleteTenants)
    .add("GET", "/v1/schema/{className}/tenants/{tenantName}", getTenant)
    .add("HEAD", "/v1/schema/{className}/tenants/{tenantName}", getTenant);
}
