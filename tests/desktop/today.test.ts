// The workbench on a server that answers as Weaviate 1.39 does, in the real program's window: page
// through a tenant of a multi-tenant class, and search a class with named vectors on its target.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { startDesktop, type Desktop } from "./support/desktop";
import { elementBy, elementWithText, pageRequestsTo, typeText } from "./support/pageDriving";

type RunningDouble = Awaited<ReturnType<typeof startWeaviateDouble>>;

describe("tenants and named vectors in the desktop window", () => {
  let double: RunningDouble;
  let desktop: Desktop;
  beforeAll(async () => {
    // The 1.39 profile's seed: Ticket with tenant umbrella (60 objects), Recipe with two named vectors.
    double = await startWeaviateDouble({ port: 0, profile: "1.39" });
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
    await double?.close();
  });

  const element = (script: string, ...args: unknown[]) => elementBy(desktop.session, script, ...args);
  const byText = (css: string, text: string) => elementWithText(desktop.session, css, text);
  const typeInto = (elementId: string, text: string) => typeText(desktop.session, elementId, text);
  const pageRequests = (method: string, prefix: string) => pageRequestsTo(double.url, method, prefix);

  async function chooseClass(name: string): Promise<void> {
    await desktop.session.click(
      await element(
        "return [...document.querySelectorAll('.class-tree button')].find((b) => b.querySelector('.class-meta strong')?.textContent === arguments[0]) || null",
        name,
      ),
    );
  }

  const idle = "document.querySelector('.search-run-btn')?.textContent === 'Search'";
  const text = (css: string) => desktop.session.execute<string | null>("return document.querySelector(arguments[0])?.textContent ?? null", css);

  it("pages through tenant umbrella of Ticket to its third page", async () => {
    const { session } = desktop;
    await typeInto(await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length > 1");
    await chooseClass("Ticket");
    await session.waitFor("return document.querySelectorAll('select.tenant-select option').length === 4");
    expect(await session.execute("return [...document.querySelectorAll('select.tenant-select option')].map((o) => o.textContent)")).toStrictEqual([
      "acme",
      "globex",
      "initech (INACTIVE)",
      "umbrella",
    ]);
    await session.click(await session.find("select.tenant-select option[value=umbrella]"));
    await session.waitFor("return document.querySelector('select.tenant-select').value === 'umbrella'");

    await session.click(await byText(".tabs button", "objects"));
    await session.waitFor(
      `return ${idle} && document.querySelectorAll('.json-list > .object-card').length === 10 && document.querySelector('.object-count')?.textContent === '60 objects'`,
    );
    for (const range of ["Objects 11–20", "Objects 21–30"]) {
      await session.click(await session.find("button.page-next"));
      await session.waitFor(`return ${idle} && document.querySelector('.page-range')?.textContent === ${JSON.stringify(range)}`);
    }
    expect(await text(".page-range")).toBe("Objects 21–30");

    const listings = (await pageRequests("GET", "/v1/objects")).map((r) => r.path);
    expect(listings).toHaveLength(3);
    expect(listings[0]).toBe("/v1/objects?class=Ticket&limit=10&tenant=umbrella");
    for (const later of listings.slice(1)) expect(later).toMatch(/^\/v1\/objects\?class=Ticket&limit=10&after=[0-9a-f-]{36}&tenant=umbrella$/);
  });

  it("searches Recipe on its vectorized named vector", async () => {
    const { session } = desktop;
    await chooseClass("Recipe");
    await session.click(await byText(".search-mode-chip", "Semantic"));
    await session.waitFor("return !!document.querySelector('.search-text-input') && !!document.querySelector('select.target-vector-select')");
    expect(await session.execute("return [...document.querySelectorAll('select.target-vector-select option')].map((o) => o.value)")).toStrictEqual([
      "text_vec",
    ]);
    // The lowest certainty, so that the nearest recipes are shown.
    await session.click(
      await element("return [...document.querySelectorAll('.search-control-group')].find((g) => g.textContent.startsWith('Certainty'))?.querySelector('option[value=\"0.5\"]') || null"),
    );
    await typeInto(await session.find(".search-text-input"), "soup");
    await session.click(await byText(".search-controls-row button", "Search"));
    await session.waitFor(`return ${idle} && !!document.querySelector('.json-list > .object-card pre')?.textContent.includes('"_additional"')`);
    expect(await session.execute("return document.querySelectorAll('.search-panel > .error-message').length")).toBe(0);

    const searches = (await pageRequests("POST", "/v1/graphql")).map((r) => (JSON.parse(r.body!) as { query: string }).query).filter((q) => q.includes("nearText"));
    expect(searches).toHaveLength(1);
    expect(searches[0]).toContain('Recipe(nearText: {concepts: ["soup"], certainty: 0.5, targetVectors: ["text_vec"]}');
  });
});
