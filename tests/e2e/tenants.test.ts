// A multi-tenant class in Chromium against the Weaviate double on the 1.39 profile: the Tenant select,
// paging, editing, deleting and inserting in the chosen tenant, and a class without tenants.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import type { LoggedRequest } from "./support/double";
import { chooseClass, connect, sel, tab } from "./support/workbench";
import { button, card, cardLabels, objectsSel as obj, settleAfter } from "./support/objectsTab";
import { insertSel } from "./support/insertTab";

const rig = useWorkbenchRig({ profile: "1.39" });

const panel = (page: Page, css: string) => page.locator(`${sel.content} ${css}`);
const TENANT_SELECT = `${sel.content} select.tenant-select`;

// Ticket current, its tenants loaded.
async function openTicket(): Promise<Page> {
  const page = await rig.openWorkbench();
  await connect(page, { endpoint: rig.doubleUrl });
  await chooseClass(page, "Ticket");
  await page.locator(`${TENANT_SELECT} option`).first().waitFor({ state: "attached" });
  return page;
}

async function pageRequests(method: string, prefix: string): Promise<LoggedRequest[]> {
  return (await rig.double.requests()).filter((r) => r.method === method && r.path.startsWith(prefix));
}

// The double's own listing of a tenant, asked directly.
async function tenantObjects(tenant: string): Promise<Array<{ id: string; properties: Record<string, unknown> }>> {
  const response = await fetch(`${rig.doubleUrl}/v1/objects?class=Ticket&limit=100&tenant=${tenant}`, { signal: AbortSignal.timeout(10_000) });
  return ((await response.json()) as { objects: Array<{ id: string; properties: Record<string, unknown> }> }).objects;
}

describe("the Tenant select", () => {
  it("lists Ticket's tenants by name with today's state words, inactive ones disabled, the first active chosen", async () => {
    const page = await openTicket();
    const options = page.locator(`${TENANT_SELECT} option`);
    expect(await options.allTextContents()).toStrictEqual(["acme", "globex", "initech (INACTIVE)", "umbrella"]);
    expect(await page.locator(`${TENANT_SELECT} option:disabled`).allTextContents()).toStrictEqual(["initech (INACTIVE)"]);
    expect(await page.inputValue(TENANT_SELECT)).toBe("acme");
    expect(await page.locator(`${sel.content} label:has(select.tenant-select)`).textContent()).toMatch(/^Tenant/);

    // A class without tenants has no select.
    await chooseClass(page, "Article");
    await tab(page, "schema").click();
    await panel(page, ".summary-grid").waitFor();
    expect(await page.locator(TENANT_SELECT).count()).toBe(0);
  });

  it("says why when the tenants cannot be loaded", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    await rig.double.fault({ method: "GET", path: "/v1/schema/Ticket/tenants", status: 500, reason: "Internal Server Error" });
    await chooseClass(page, "Ticket");
    await tab(page, "schema").click();
    expect(await panel(page, ".error-message").first().textContent()).toBe("Weaviate returned 500 Internal Server Error");
    expect(await page.locator(TENANT_SELECT).count()).toBe(0);
  });
});

describe("browsing, editing and deleting in a tenant", () => {
  it("pages umbrella to its third page, edits and deletes there, all in that tenant", async () => {
    const page = await openTicket();
    await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
    expect(await cardLabels(page)).toHaveLength(3);

    await page.selectOption(TENANT_SELECT, "umbrella");
    // The other tenant's cards go at once.
    expect(await page.locator(obj.cards).count()).toBe(0);
    await page.selectOption(obj.limit, "25");
    await settleAfter(page, "GET", "/v1/objects", () => page.click(obj.search));
    await expect.poll(() => panel(page, ".object-count").textContent()).toBe("60 objects");
    await settleAfter(page, "GET", "/v1/objects", () => panel(page, ".page-next").click());
    await settleAfter(page, "GET", "/v1/objects", () => panel(page, ".page-next").click());
    expect(await panel(page, ".page-range").textContent()).toBe("Objects 51–60");
    expect(await panel(page, ".page-next").isDisabled()).toBe(true);
    const third = await cardLabels(page);
    expect(third).toHaveLength(10);

    const listings = await pageRequests("GET", "/v1/objects");
    expect(listings.at(-1)!.path).toMatch(/^\/v1\/objects\?class=Ticket&limit=25&after=[0-9a-f-]{36}&tenant=umbrella$/);
    const counts = (await pageRequests("POST", "/v1/graphql")).map((r) => JSON.parse(r.body!).query as string);
    expect(counts.at(-1)).toBe('{ Aggregate { Ticket(tenant: "umbrella") { meta { count } } } }');

    const target = (await card(page, 0).locator(".object-id").getAttribute("title"))!;
    await button(card(page, 0), "Edit").click();
    await card(page, 0).locator("textarea.object-edit-textarea").fill('{ "status": "closed" }');
    await button(card(page, 0), "Save").click();
    await card(page, 0).locator("pre.object-pre").waitFor();
    const [patch] = await pageRequests("PATCH", "/v1/objects");
    expect(patch.path).toBe(`/v1/objects/Ticket/${target}`);
    expect(JSON.parse(patch.body!)).toStrictEqual({ properties: { status: "closed" }, tenant: "umbrella" });
    expect((await tenantObjects("umbrella")).find((o) => o.id === target)!.properties.status).toBe("closed");

    await button(card(page, 0), "Delete").click();
    await button(card(page, 0), "Confirm delete").click();
    await expect.poll(() => cardLabels(page)).toStrictEqual(third.slice(1));
    const [removal] = await pageRequests("DELETE", "/v1/objects");
    expect(removal.path).toBe(`/v1/objects/Ticket/${target}?tenant=umbrella`);
    const left = await tenantObjects("umbrella");
    expect(left).toHaveLength(59);
    expect(left.some((o) => o.id === target)).toBe(false);
  });

  it("inserts the template's objects into the chosen tenant", async () => {
    const page = await openTicket();
    await page.selectOption(TENANT_SELECT, "globex");
    await tab(page, "insert").click();
    await page.locator(insertSel.submit).click();
    await page.locator(".insert-grid .insert-result, .insert-grid .error-message").first().waitFor();
    const [batch] = await pageRequests("POST", "/v1/batch/objects");
    const objects = (JSON.parse(batch.body!) as { objects: Array<{ tenant?: string }> }).objects;
    expect(objects.length).toBeGreaterThan(0);
    expect(objects.map((o) => o.tenant)).toStrictEqual(objects.map(() => "globex"));
    expect((await tenantObjects("globex")).length).toBe(1 + objects.length);
  });
});

describe("a multi-tenant class without tenants", () => {
  it("says so in the Objects tab and keeps Insert's submit disabled", async () => {
    const removed = await fetch(`${rig.doubleUrl}/v1/schema/Ticket/tenants`, {
      method: "DELETE",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(["acme", "globex", "initech", "umbrella"]),
      signal: AbortSignal.timeout(10_000),
    });
    expect(removed.ok).toBe(true);
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    await chooseClass(page, "Ticket");
    await tab(page, "objects").click();
    await expect.poll(() => panel(page, ".empty-state").textContent()).toBe("This collection is multi-tenant and has no tenants yet.");
    await tab(page, "insert").click();
    await expect.poll(() => page.isDisabled(insertSel.submit)).toBe(true);
    await page.selectOption(insertSel.mode, "schema");
    expect(await page.isDisabled(insertSel.submit)).toBe(false);
    expect(await pageRequests("GET", "/v1/objects")).toStrictEqual([]);
  });
});
