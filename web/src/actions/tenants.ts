// The tenant of a multi-tenant current class: its tenants load when the class becomes current, and the
// user's choice scopes every object request of the class (logic/requestScope.ts).
import type { ClassRecord } from "../types";
import type { ActionContext } from "../view";
import { ensureOk, failureMessage } from "../logic/failure";
import { className, isMultiTenant } from "../logic/schema";
import { firstActiveTenant, tenantsOf, tenantsUrl } from "../logic/tenants";

export interface TenantActions {
  // For any class that becomes current: a class without tenants forgets those of the class before.
  loadTenants(cls: ClassRecord): Promise<void>;
  chooseTenant(name: string): void;
}

export function createTenantActions(ctx: ActionContext): TenantActions {
  const { set } = ctx;

  // The listed objects, their pages and count belong to the tenant they were read from.
  function forgetObjects(): void {
    set.setObjects([]);
    set.setObjectsError("");
    set.setPageCursors([]);
    set.setPageHasNext(false);
    set.setObjectCount(null);
  }

  async function loadTenants(cls: ClassRecord): Promise<void> {
    const name = className(cls);
    set.setTenants(null);
    set.setTenantsError("");
    set.setTenant("");
    if (!isMultiTenant(cls)) return;
    const { baseUrl, authHeaders } = ctx.get();
    // The answer counts only while its class is still the current one.
    const stillCurrent = () => {
      const current = ctx.get().currentClass;
      return current !== undefined && className(current) === name;
    };
    try {
      const response = await ensureOk(await ctx.fetch(tenantsUrl(baseUrl, name), { method: "GET", headers: authHeaders }));
      const tenants = tenantsOf(await response.json());
      if (tenants === null) throw new Error("");
      if (!stillCurrent()) return;
      set.setTenants(tenants);
      set.setTenant(firstActiveTenant(tenants));
    } catch (failure) {
      if (stillCurrent()) set.setTenantsError(failureMessage(failure, "Unable to load tenants"));
    }
  }

  function chooseTenant(name: string): void {
    if (name === ctx.get().tenant) return;
    set.setTenant(name);
    forgetObjects();
  }

  return { loadTenants, chooseTenant };
}
