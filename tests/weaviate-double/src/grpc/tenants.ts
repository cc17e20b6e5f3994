// The TenantsGet method: a multi-tenant class's tenants (or the named ones that exist) with their status.

import { permitted } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { DoubleRequest } from "../http/request.js";
import { readableClass } from "./collection.js";
import { rpcFail } from "./errors.js";
import { TenantsGetRequestMsg } from "./messages.js";

const QUERY_PREFIX = "get tenants: failed to execute query: could not get tenants: could not get tenants: ";

export function tenantsGetMethod(req: DoubleRequest, ctx: DoubleContext, msg: TenantsGetRequestMsg): unknown {
  const started = performance.now();
  const state = readableClass(req, ctx, msg.collection, "read_tenants");
  if (!state.multiTenant) rpcFail(`${QUERY_PREFIX}multi-tenancy is not enabled for class "${state.def.class}"`);
  const wanted = msg.names?.values;
  const collection = state.def.class;
  const tenants = [...state.tenants]
    .filter(([name]) => (!wanted || wanted.includes(name)) && permitted(req, ctx, { action: "read_tenants", collection, tenant: name }))
    .map(([name, status]) => ({ name, activityStatus: `TENANT_ACTIVITY_STATUS_${status}` }));
  return { took: (performance.now() - started) / 1000, tenants };
}
