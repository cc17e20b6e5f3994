// The tenants of a multi-tenant class as the workbench shows them: read from the tenant listing, sorted
// by name, each with its state in today's words, and the one chosen when the class becomes current.
import type { TenantRecord } from "../types";
import { isRecord } from "./records";

// Weaviate lists the legacy names (HOT, COLD, FROZEN, ...) although it accepts today's on input; the
// user sees today's.
const TODAY_WORDS: Readonly<Record<string, string>> = {
  HOT: "ACTIVE",
  ACTIVE: "ACTIVE",
  COLD: "INACTIVE",
  INACTIVE: "INACTIVE",
  FROZEN: "OFFLOADED",
  OFFLOADED: "OFFLOADED",
  FREEZING: "OFFLOADING",
  OFFLOADING: "OFFLOADING",
  UNFREEZING: "ONLOADING",
  ONLOADING: "ONLOADING",
};

// A tenant stored without a status is active; a name this table does not know is shown as sent.
export function tenantStateWord(status: unknown): string {
  if (typeof status !== "string" || status === "") return "ACTIVE";
  const upper = status.toUpperCase();
  return TODAY_WORDS[upper] ?? upper;
}

export function tenantsUrl(baseUrl: string, className: string): string {
  return baseUrl + "/v1/schema/" + encodeURIComponent(className) + "/tenants";
}

function byName(a: TenantRecord, b: TenantRecord): number {
  const [lowerA, lowerB] = [a.name.toLowerCase(), b.name.toLowerCase()];
  if (lowerA !== lowerB) return lowerA < lowerB ? -1 : 1;
  return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

// The listing's tenants sorted by name, ignoring case (the server lists them in no fixed order); null
// when the answer is not a list. An entry without a name is no tenant one could choose.
export function tenantsOf(body: unknown): TenantRecord[] | null {
  if (!Array.isArray(body)) return null;
  const entries: unknown[] = body;
  return entries
    .filter((entry): entry is Record<string, unknown> => isRecord(entry) && typeof entry.name === "string" && entry.name !== "")
    .map((entry) => ({ name: entry.name as string, state: tenantStateWord(entry.activityStatus) }))
    .sort(byName);
}

// Only an active tenant answers object requests; the others are shown, but cannot be chosen.
export function isActiveTenant(tenant: TenantRecord): boolean {
  return tenant.state === "ACTIVE";
}

// "" when none is active.
export function firstActiveTenant(tenants: readonly TenantRecord[]): string {
  return tenants.find(isActiveTenant)?.name ?? "";
}

export function tenantLabel(tenant: TenantRecord): string {
  return isActiveTenant(tenant) ? tenant.name : tenant.name + " (" + tenant.state + ")";
}

// A multi-tenant class whose tenants loaded and are none: there is nothing to list or to write into.
export function hasNoTenants(view: { tenants: readonly TenantRecord[] | null }): boolean {
  return view.tenants !== null && view.tenants.length === 0;
}
