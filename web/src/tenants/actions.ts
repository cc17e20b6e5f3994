// The tenant of a multi-tenant current class: its tenants load when the class becomes current, and the
// user's choice scopes every object request of the class (logic/requestScope.ts).
import type { ClassRecord } from "../types";
import type { ActionContext } from "../view";
import type { TenantRecord } from "../types";
import { StatusFailure, ensureOk, failureMessage, refusalText } from "../logic/failure";
import { RoadAbsentError, readOnRoads } from "../logic/roads";
import { roadKnowledgeOf } from "../connection/roadKnowledge";
import { className, isMultiTenant } from "../logic/schema";
import { firstActiveTenant, tenantsOf, tenantsUrl } from "../logic/tenants";
import type { TenantActions } from "./area";
import { forgetListedObjects } from "../objects/area";

// How a server says that the tenant listing is not there for this key, where TenantsGet may be.
const TENANT_LISTING_REFUSALS = new Set([403, 404, 405, 501]);

export function createTenantActions(ctx: ActionContext): TenantActions {
  const { set } = ctx;

  // The tenant listing, or TenantsGet of the gRPC API where the listing is refused (its route absent or
  // not allowed, or the key's role refused); the listing's refusal is shown where the gRPC API is
  // absent too. Null when the answer holds no list. The gRPC code loads only when it is needed.
  function listedTenants(className: string): Promise<TenantRecord[] | null> {
    let listingRefusal: StatusFailure | undefined;
    const { baseUrl, authHeaders } = ctx.get().connection;
    return readOnRoads(
      "tenants",
      {
        rest: async () => {
          const response = await ctx.fetch(tenantsUrl(baseUrl, className), { method: "GET", headers: authHeaders });
          if (TENANT_LISTING_REFUSALS.has(response.status)) {
            listingRefusal = new StatusFailure(response, await refusalText(response));
            throw new RoadAbsentError("rest", false);
          }
          return tenantsOf(await (await ensureOk(response)).json());
        },
        grpc: async () => (await import("../logic/grpcRoad")).grpcTenants({ baseUrl, authHeaders, fetch: ctx.fetch }, className),
      },
      roadKnowledgeOf(ctx),
      () => listingRefusal ?? new Error("Unable to load tenants"),
    );
  }

  // The latest load; the class asked again (a reconnect, a return to it) makes an earlier answer stale.
  let latestLoad = 0;

  async function loadTenants(cls: ClassRecord): Promise<void> {
    const name = className(cls);
    const load = ++latestLoad;
    set.tenants.setTenants(null);
    set.tenants.setTenantsError("");
    set.tenants.setTenant("");
    if (!isMultiTenant(cls)) return;
    // The answer counts only while it is the latest and its class is still the current one.
    const stillCurrent = () => {
      if (load !== latestLoad) return false;
      const current = ctx.get().schema.currentClass;
      return current !== undefined && className(current) === name;
    };
    try {
      const tenants = await listedTenants(name);
      if (tenants === null) throw new Error("");
      if (!stillCurrent()) return;
      set.tenants.setTenants(tenants);
      set.tenants.setTenant(firstActiveTenant(tenants));
    } catch (failure) {
      if (stillCurrent()) set.tenants.setTenantsError(failureMessage(failure, "Unable to load tenants"));
    }
  }

  function chooseTenant(name: string): void {
    if (name === ctx.get().tenants.tenant) return;
    set.tenants.setTenant(name);
    forgetListedObjects(set.objects);
  }

  return { loadTenants, chooseTenant };
}
