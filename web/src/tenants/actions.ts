// The tenant of a multi-tenant current class: its tenants load when the class becomes current, and the
// user's choice scopes every object request of the class (logic/requestScope.ts).
import type { ClassRecord } from "../types";
import type { ActionContext } from "../view";
import { failureMessage } from "../logic/failure";
import { className, isMultiTenant } from "../logic/schema";
import { firstActiveTenant } from "../logic/tenants";
import type { TenantActions } from "./area";
import { forgetListedObjects } from "../objects/area";
import { createObjectRoads } from "../objects/objectRoads";

export function createTenantActions(ctx: ActionContext): TenantActions {
  const { set } = ctx;
  const roads = createObjectRoads(ctx);

  async function loadTenants(cls: ClassRecord): Promise<void> {
    const name = className(cls);
    set.tenants.setTenants(null);
    set.tenants.setTenantsError("");
    set.tenants.setTenant("");
    if (!isMultiTenant(cls)) return;
    // The answer counts only while its class is still the current one.
    const stillCurrent = () => {
      const current = ctx.get().schema.currentClass;
      return current !== undefined && className(current) === name;
    };
    try {
      const tenants = await roads.tenants(name);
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
