// Fidelity check: Weaviate's official TypeScript client (weaviate-ts-client 2) works against the double
// unchanged, for the operations the workbench relies on.

import { describe, expect, it } from "vitest";
import * as weaviateModule from "weaviate-ts-client";
import { ApiKey, WeaviateClient } from "weaviate-ts-client";
import { call, useDouble } from "./helpers.js";

// The package is CommonJS for type checking and ESM at run time; its default export is the app either way.
const weaviate = ((weaviateModule as { default?: unknown }).default ?? weaviateModule) as { client(params: object): WeaviateClient };

function client(port: number, apiKey?: string): WeaviateClient {
  return weaviate.client({ scheme: "http", host: `127.0.0.1:${port}`, ...(apiKey ? { apiKey: new ApiKey(apiKey) } : {}) });
}

const BOOK_CLASS = {
  class: "Book",
  description: "Books for the fidelity check",
  vectorizer: "text2vec-contextionary",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "summary", dataType: ["text"] },
    { name: "pages", dataType: ["int"] },
  ],
};

const BOOKS = [
  { title: "The Robot Dreams", summary: "A machine learning story about a robot and its AI companion.", pages: 320 },
  { title: "Bread and Salt", summary: "Recipes for baking bread, pasta and simple dinners.", pages: 210 },
  { title: "Orbit", summary: "An astronaut's journey to the moon and the planets.", pages: 280 },
  { title: "Quiet Gardens", summary: "Growing flowers, trees and vegetables with bees.", pages: 150 },
];

const SEED_TENANTS = { "1.39": ["acme", "globex", "initech", "umbrella"], "1.28": ["acme", "globex", "initech"] };

describe.each(["1.39", "1.28"] as const)("weaviate-ts-client against the double (profile %s)", (profile) => {
  const double = useDouble({ profile });

  async function createBooks(c: WeaviateClient) {
    await c.schema.classCreator().withClass(BOOK_CLASS).do();
    return c.batch
      .objectsBatcher()
      .withObjects(...BOOKS.map((properties) => ({ class: "Book", properties })))
      .do();
  }

  it("creates a class and reads it back with defaults", async () => {
    const c = client(double().port);
    const created = await c.schema.classCreator().withClass(BOOK_CLASS).do();
    expect(created.class).toBe("Book");
    expect(created.vectorIndexType).toBe("hnsw");
    const read = await c.schema.classGetter().withClassName("Book").do();
    expect(read.properties?.map((p) => p.name)).toEqual(["title", "summary", "pages"]);
    expect(await c.schema.exists("Book")).toBe(true);
    const schema = await c.schema.getter().do();
    expect(schema.classes?.map((x) => x.class)).toContain("Book");
  });

  it("surfaces Weaviate's error for a duplicate class", async () => {
    const c = client(double().port);
    await expect(c.schema.classCreator().withClass({ class: "Article" }).do()).rejects.toThrow(/422.*class name Article already exists/);
  });

  it("batch-inserts, lists, gets, merges and deletes objects", async () => {
    const c = client(double().port);
    const results = await createBooks(c);
    expect(results.map((r) => r.result?.status)).toEqual(["SUCCESS", "SUCCESS", "SUCCESS", "SUCCESS"]);
    const listed = await c.data.getter().withClassName("Book").withLimit(10).do();
    expect(listed.objects?.length).toBe(4);
    const id = results[1].id!;

    const one = await c.data.getterById().withClassName("Book").withId(id).do();
    expect(one.properties).toEqual(BOOKS[1]);

    await c.data.merger().withClassName("Book").withId(id).withProperties({ pages: 222 }).do();
    const merged = await c.data.getterById().withClassName("Book").withId(id).do();
    expect(merged.properties).toEqual({ ...BOOKS[1], pages: 222 });

    expect(await c.data.checker().withClassName("Book").withId(id).do()).toBe(true);
    await c.data.deleter().withClassName("Book").withId(id).do();
    expect(await c.data.checker().withClassName("Book").withId(id).do()).toBe(false);
    const after = await c.data.getter().withClassName("Book").withLimit(10).do();
    expect(after.objects?.length).toBe(3);
  });

  it("adds references one by one and in a batch", async () => {
    const c = client(double().port);
    const author = "56affa3b-ea4d-54d4-917f-dd6e3d8da994";
    const article = "0e71cd4e-b01a-55e2-aa65-2ae2c79e722c";
    await c.data
      .referenceCreator()
      .withClassName("Author")
      .withId(author)
      .withReferenceProperty("articles")
      .withReference(c.data.referencePayloadBuilder().withClassName("Article").withId(article).payload())
      .do();
    const batch = await c.batch
      .referencesBatcher()
      .withReference({ from: `weaviate://localhost/Author/${author}/articles`, to: `weaviate://localhost/Article/021be312-e429-5a51-bd65-f513eecbb2c8` })
      .do();
    expect(batch[0].result?.status).toBe("SUCCESS");
    const read = await c.data.getterById().withClassName("Author").withId(author).do();
    const beacons = (read.properties as { articles: Array<{ beacon: string }> }).articles.map((r) => r.beacon);
    expect(beacons).toContain(`weaviate://localhost/Article/${article}`);
  });

  it("creates and replaces a single object", async () => {
    const c = client(double().port);
    const created = await c.data.creator().withClassName("Note").withProperties({ text: "from the client", priority: 1 }).do();
    expect(created.id).toBeTruthy();
    const replaced = await c.data.updater().withClassName("Note").withId(created.id!).withProperties({ text: "replaced" }).do();
    expect(replaced.properties).toEqual({ text: "replaced" });
  });

  it("reports per-object batch failures without failing the batch", async () => {
    const c = client(double().port);
    const results = await c.batch
      .objectsBatcher()
      .withObject({ class: "Note", properties: { text: "ok" } })
      .withObject({ class: "Note", properties: { priority: "high" } })
      .do();
    expect(results[0].result?.status).toBe("SUCCESS");
    expect(results[1].result?.status).toBe("FAILED");
    expect(results[1].result?.errors?.error?.[0].message).toContain("invalid integer property 'priority'");
  });

  it("runs Get with bm25, hybrid and nearText", async () => {
    const c = client(double().port);
    await createBooks(c);
    const bm25 = await c.graphql.get().withClassName("Book").withFields("title _additional { id score }").withBm25({ query: "bread" }).do();
    expect(bm25.data.Get.Book.map((b: { title: string }) => b.title)).toEqual(["Bread and Salt"]);

    const hybrid = await c.graphql.get().withClassName("Book").withFields("title _additional { score }").withHybrid({ query: "astronaut moon", alpha: 0.5 }).withLimit(2).do();
    expect(hybrid.data.Get.Book[0].title).toBe("Orbit");

    const near = await c.graphql.get().withClassName("Book").withFields("title _additional { distance certainty }").withNearText({ concepts: ["a robot and its AI companion"], certainty: 0.7 }).do();
    expect(near.data.Get.Book[0].title).toBe("The Robot Dreams");
    expect(near.data.Get.Book[0]._additional.certainty).toBeGreaterThanOrEqual(0.7);

    const filtered = await c.graphql
      .get()
      .withClassName("Book")
      .withFields("title pages")
      .withWhere({ operator: "LessThan", path: ["pages"], valueInt: 250 })
      .withSort([{ path: ["pages"], order: "asc" }])
      .do();
    expect(filtered.data.Get.Book.map((b: { pages: number }) => b.pages)).toEqual([150, 210]);

    const count = await c.graphql.aggregate().withClassName("Book").withFields("meta { count }").do();
    expect(count.data.Aggregate.Book[0].meta.count).toBe(4);
  });

  it("gets GraphQL errors from a 200 answer, which this client turns into a rejection", async () => {
    const c = client(double().port);
    const failing = c.graphql.get().withClassName("Note").withFields("text").withNearText({ concepts: ["x"] }).do();
    await expect(failing).rejects.toThrow(/^Unknown argument "nearText" on field "Note" of type "GetObjectsObj"\..*"status":200/s);
  });

  it("reads meta, readiness, liveness and tenants", async () => {
    const c = client(double().port);
    expect((await c.misc.metaGetter().do()).version).toMatch(/^1\./);
    expect(await c.misc.readyChecker().do()).toBe(true);
    expect(await c.misc.liveChecker().do()).toBe(true);
    const tenants = await c.schema.tenantsGetter("Ticket").do();
    expect(tenants.map((t) => t.name).sort()).toEqual(SEED_TENANTS[profile]);
    await c.schema.tenantsCreator("Ticket", [{ name: "hooli" }]).do();
    expect((await c.schema.tenantsGetter("Ticket").do()).map((t) => t.name).sort()).toEqual([...SEED_TENANTS[profile], "hooli"].sort());
  });

  it("reaches a double that requires an API key", async () => {
    const secured = await import("../src/index.js").then((m) => m.startWeaviateDouble({ port: 0, apiKey: "fidelity-key", profile }));
    try {
      const meta = await client(secured.port, "fidelity-key").misc.metaGetter().do();
      expect(meta.version).toMatch(/^1\./);
      await expect(client(secured.port, "wrong").misc.metaGetter().do()).rejects.toThrow(/401/);
      const log = (await call(secured, "GET", "/__double/requests")).json as Array<{ headers: Record<string, string> }>;
      expect(log[0].headers.authorization).toBe("Bearer fidelity-key");
    } finally {
      await secured.close();
    }
  });
});
