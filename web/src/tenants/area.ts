// The tenants of a multi-tenant current class and the chosen one, which scopes every object request of
// the class (logic/requestScope.ts).
import type { ClassRecord, TenantRecord } from "../types";
import type { SettersOf } from "../areaState";

export interface TenantsState {
  // The tenants of a multi-tenant current class, sorted (logic/tenants.ts); null for any other class,
  // before they load, or when loading failed (then tenantsError says why).
  tenants: readonly TenantRecord[] | null;
  tenantsError: string;
  // The chosen tenant; "" when there is none.
  tenant: string;
}

export const INITIAL_TENANTS: Readonly<TenantsState> = Object.freeze({
  tenants: null,
  tenantsError: "",
  tenant: "",
});

export type TenantsSetters = SettersOf<TenantsState>;

export interface TenantActions {
  // For any class that becomes current: a class without tenants forgets those of the class before.
  loadTenants(cls: ClassRecord): Promise<void>;
  chooseTenant(name: string): void;
}
