import { describe, expect, it } from "vitest";
import { firstActiveTenant, hasNoTenants, tenantLabel, tenantStateWord, tenantsOf, tenantsUrl } from "./tenants";

describe("a tenant's state in today's words", () => {
  it.each([
    ["HOT", "ACTIVE"],
    ["ACTIVE", "ACTIVE"],
    ["COLD", "INACTIVE"],
    ["INACTIVE", "INACTIVE"],
    ["FROZEN", "OFFLOADED"],
    ["OFFLOADED", "OFFLOADED"],
    ["FREEZING", "OFFLOADING"],
    ["OFFLOADING", "OFFLOADING"],
    ["UNFREEZING", "ONLOADING"],
    ["ONLOADING", "ONLOADING"],
    ["cold", "INACTIVE"],
    ["", "ACTIVE"],
    [undefined, "ACTIVE"],
    ["MELTING", "MELTING"],
  ])("%s reads %s", (status, word) => {
    expect(tenantStateWord(status)).toBe(word);
  });
});

describe("the tenant listing", () => {
  it("sorts by name ignoring case, ties by the exact name, and drops entries without a name", () => {
    const body = [
      { name: "globex", activityStatus: "HOT" },
      { name: "Acme", activityStatus: "COLD" },
      { name: "acme", activityStatus: "HOT" },
      { activityStatus: "HOT" },
      { name: "", activityStatus: "HOT" },
      null,
      { name: "Beta", activityStatus: "FROZEN" },
    ];
    expect(tenantsOf(body)).toStrictEqual([
      { name: "Acme", state: "INACTIVE" },
      { name: "acme", state: "ACTIVE" },
      { name: "Beta", state: "OFFLOADED" },
      { name: "globex", state: "ACTIVE" },
    ]);
  });

  it.each([[{ tenants: [] }], [null], ["acme"]])("reads %j as no listing at all", (body) => {
    expect(tenantsOf(body)).toBeNull();
  });

  it("asks the class's tenant route, percent-encoded", () => {
    expect(tenantsUrl("http://h:1", "My Class")).toBe("http://h:1/v1/schema/My%20Class/tenants");
  });
});

describe("choosing a tenant", () => {
  const tenant = (name: string, state: string) => ({ name, state });
  it.each([
    ["the first active one", [tenant("a", "INACTIVE"), tenant("b", "ACTIVE"), tenant("c", "ACTIVE")], "b"],
    ["none when none is active", [tenant("a", "INACTIVE"), tenant("b", "OFFLOADED")], ""],
    ["none when there are none", [], ""],
  ])("takes %s", (_, tenants, chosen) => {
    expect(firstActiveTenant(tenants)).toBe(chosen);
  });

  it.each([
    [tenant("acme", "ACTIVE"), "acme"],
    [tenant("initech", "INACTIVE"), "initech (INACTIVE)"],
    [tenant("hooli", "ONLOADING"), "hooli (ONLOADING)"],
  ])("labels %j as %s", (record, label) => {
    expect(tenantLabel(record)).toBe(label);
  });

  it.each([
    [null, false],
    [[], true],
    [[tenant("acme", "ACTIVE")], false],
  ])("with tenants %j, has none: %s", (tenants, none) => {
    expect(hasNoTenants({ tenants })).toBe(none);
  });
});
