// A cloud cluster created without GraphQL and without REST Search, in the real program: the connect
// goes through the host's native_http_fetch and the proxy to the double behind a local TLS front, and
// the Objects tab reads through the gRPC API's JSON form on the REST port: a filtered Browse with its
// count, and a search from a typed vector.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import type { Desktop } from "./support/desktop";
import { haveTestCa, startCloudDesktop, type CloudDesktop } from "./support/cloudFront";
import { elementBy, elementWithText, typeText } from "./support/pageDriving";

const CLUSTER_HOST = "desktop0grpc.c0.europe-west3.gcp.weaviate.cloud";
const CLUSTER_KEY = "desktop-grpc-key";
const SEARCH = "/v1/grpc-web/weaviate.v1.Weaviate/Search";
const id = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`;
const SEED = {
  classes: [
    {
      class: "Point",
      vectorizer: "none",
      vectorIndexType: "hnsw",
      properties: [
        { name: "label", dataType: ["text"] },
        { name: "size", dataType: ["int"] },
      ],
    },
  ],
  objects: Array.from({ length: 8 }, (_, n) => ({
    class: "Point",
    id: id(n + 1),
    properties: { label: `p${n + 1}`, size: n + 1 },
    vector: [1, n + 1, 0.5],
  })),
};

interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string | null;
}

describe.skipIf(!haveTestCa)("a cluster without GraphQL in the desktop window", () => {
  let double: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let program: CloudDesktop;
  let desktop: Desktop;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, seed: SEED, apiKey: CLUSTER_KEY, profile: "1.39", graphql: false, restSearch: "off" });
    program = await startCloudDesktop(CLUSTER_HOST, double.port);
    ({ desktop } = program);
  });

  afterAll(async () => {
    await program?.close();
    await double?.close();
  });

  async function searches(): Promise<Record<string, unknown>[]> {
    const log = (await (await fetch(`${double.url}/__double/requests`, { signal: AbortSignal.timeout(10_000) })).json()) as LoggedRequest[];
    const sent = log.filter((r) => r.method === "POST" && r.path === SEARCH);
    for (const request of sent) expect(request.headers.authorization).toBe(`Bearer ${CLUSTER_KEY}`);
    return sent.map((r) => JSON.parse(r.body!) as Record<string, unknown>);
  }

  const idle = "return document.querySelector('.search-run-btn')?.textContent === 'Search'";
  const shown = () =>
    desktop.session.execute<{ id: string; properties: Record<string, unknown> }[]>(
      "return [...document.querySelectorAll('.json-list > .object-card pre.object-pre')].map((pre) => JSON.parse(pre.textContent))",
    );

  async function choose(css: string, value: string): Promise<void> {
    await desktop.session.execute(
      "const s = document.querySelector(arguments[0]); s.value = arguments[1]; s.dispatchEvent(new Event('change', { bubbles: true }));",
      css,
      value,
    );
  }

  async function search(): Promise<void> {
    const { session } = desktop;
    await session.click(await session.find("button.search-run-btn"));
    await session.waitFor(idle, { timeoutMs: 20_000 });
  }

  it("lists a filter's objects with their count, then searches from a typed vector", async () => {
    const { session } = desktop;
    await session.click(await elementWithText(session, ".connection-type-option", "Cluster"));
    await typeText(session, await session.find("#endpoint"), CLUSTER_HOST);
    await typeText(session, await session.find("#apiKey"), CLUSTER_KEY);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1", { timeoutMs: 40_000 });
    await session.click(await elementWithText(session, ".tabs button", "objects"));
    await session.waitFor("return document.querySelectorAll('.json-list > .object-card').length === 8", { timeoutMs: 20_000 });

    await session.click(await session.find("button.filter-add"));
    await choose(".filter-row select.filter-property", "size");
    await choose(".filter-row select.filter-operator", "GreaterThan");
    await typeText(session, await session.find(".filter-row .filter-value"), "5");
    await search();
    expect((await shown()).map((object) => object.properties.size).sort()).toStrictEqual([6, 7, 8]);
    await session.waitFor("return document.querySelector('.object-count')?.textContent === '3 objects'", { timeoutMs: 20_000 });
    expect((await searches()).at(-1)).toMatchObject({
      collection: "Point",
      filters: { operator: "OPERATOR_GREATER_THAN", target: { property: "size" }, valueInt: 5 },
    });

    await session.click(await elementBy(session, "return [...document.querySelectorAll('.search-mode-chip')].find((c) => c.textContent === 'Vector') || null"));
    await typeText(session, await session.find("input.search-text-input"), "[1, 7, 0.5]");
    await search();
    const found = await shown();
    // The nearest first: the object of that very vector, within the filter.
    expect(found[0].id).toBe(id(7));
    expect(found.every((object) => (object.properties.size as number) > 5)).toBe(true);
    expect((await searches()).at(-1)).toMatchObject({ nearVector: { vectors: [{ type: "VECTOR_TYPE_SINGLE_FP32" }] }, filters: expect.anything() });
  });
});
