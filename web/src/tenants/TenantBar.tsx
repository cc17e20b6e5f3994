// The Tenant select above the tab content of a multi-tenant class, or why its tenants could not be
// read. Inactive and offloaded tenants are listed with their state but cannot be chosen.
import type { TenantRecord } from "../types";
import type { WorkbenchView } from "../view";
import { isMultiTenant } from "../logic/schema";
import { isActiveTenant, tenantLabel } from "../logic/tenants";
import { ErrorMessage } from "../panels/ErrorMessage";

interface TenantBarProps {
  multiTenant: boolean;
  tenants: readonly TenantRecord[] | null;
  tenantsError: string;
  tenant: string;
  chooseTenant(name: string): void;
}

export function tenantBarProps(view: WorkbenchView): TenantBarProps {
  const { schema, tenants, actions } = view;
  return {
    multiTenant: isMultiTenant(schema.currentClass),
    tenants: tenants.tenants,
    tenantsError: tenants.tenantsError,
    tenant: tenants.tenant,
    chooseTenant: actions.chooseTenant,
  };
}

export function TenantBar(props: TenantBarProps) {
  if (!props.multiTenant) return null;
  if (props.tenantsError !== "") return <ErrorMessage text={props.tenantsError} />;
  // Still loading, or none to choose (the tabs say so where it matters).
  if (props.tenants === null || props.tenants.length === 0) return null;
  return (
    <div class="tenant-bar">
      <label class="search-control-group">
        Tenant
        <select class="tenant-select" value={props.tenant} onChange={(event) => props.chooseTenant(event.currentTarget.value)}>
          {props.tenants.map((tenant) => (
            <option key={tenant.name} value={tenant.name} disabled={!isActiveTenant(tenant)}>
              {tenantLabel(tenant)}
            </option>
          ))}
        </select>
      </label>
    </div>
  );
}
