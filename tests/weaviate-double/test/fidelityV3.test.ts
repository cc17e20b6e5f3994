// Fidelity check with Weaviate's current TypeScript client (weaviate-client 3): its REST-backed calls work
// against the double unchanged and read back exactly what they wrote. The double speaks no gRPC, so the
// client connects with its initial checks skipped and the gRPC calls stay out: tenants.get(),
// query.fetchObjectById() and every other query, data.insertMany() (batch) and aggregate. Objects are
// read back with the REST client the package ships as weaviateV2.

import { describe, expect, it } from "vitest";
import weaviate, { ApiKey, weaviateV2, type WeaviateClient } from "weaviate-client";
import { useDouble } from "./helpers.js";

/** A port nothing listens on: a call that needs gRPC fails instead of reaching anything. */
const NO_GRPC = 1;

const connect = (port: number, apiKey?: string): Promise<WeaviateClient> =>
  weaviate.connectToLocal({ host: "127.0.0.1", port, grpcPort: NO_GRPC, skipInitChecks: true, ...(apiKey ? { authCredentials: new ApiKey(apiKey) } : {}) });

const restClient = (port: number) => weaviateV2.client({ scheme: "http", host: `127.0.0.1:${port}` });

describe.each(["1.39", "1.28"] as const)("weaviate-client 3 against the double (profile %s)", (profile) => {
  const double = useDouble({ profile });

  it("creates a collection with two named vectors and reads its configuration back", async () => {
    const client = await connect(double().port);
    await client.collections.create({
      name: "Book",
      properties: [
        { name: "title", dataType: "text" },
        { name: "pages", dataType: "int" },
      ],
      vectorizers: [
        weaviate.configure.vectors.text2VecTransformers({ name: "title_vec", sourceProperties: ["title"] }),
        weaviate.configure.vectors.selfProvided({ name: "own", vectorIndexConfig: weaviate.configure.vectorIndex.flat({ distanceMetric: "dot" }) }),
      ],
    });
    const config = await client.collections.get("Book").config.get();
    expect(config.properties.map((p) => [p.name, p.dataType])).toEqual([
      ["title", "text"],
      ["pages", "int"],
    ]);
    expect(Object.keys(config.vectorizers).sort()).toEqual(["own", "title_vec"]);
    expect(config.vectorizers.title_vec).toMatchObject({ vectorizer: { name: "text2vec-transformers" }, properties: ["title"], indexType: "hnsw" });
    expect(config.vectorizers.own).toMatchObject({ vectorizer: { name: "none" }, indexType: "flat", indexConfig: { distance: "dot" } });
    expect(config.multiTenancy.enabled).toBe(false);
    // Listing by name is REST too.
    expect((await client.collections.listAll()).map((c) => c.name)).toContain("Book");
  });

  it("writes, updates, replaces and deletes objects with named vectors, reading back what it wrote", async () => {
    const client = await connect(double().port);
    await client.collections.create({
      name: "Book",
      properties: [{ name: "title", dataType: "text" }],
      vectorizers: [weaviate.configure.vectors.selfProvided({ name: "a" }), weaviate.configure.vectors.selfProvided({ name: "b" })],
    });
    const books = client.collections.get("Book");
    const id = await books.data.insert({ properties: { title: "Orbit" }, vectors: { a: [0.5, 0.25], b: [1, 2, 3] } });
    const read = () => restClient(double().port).data.getterById().withClassName("Book").withId(id).withVector().do();
    expect(await read()).toMatchObject({ id, properties: { title: "Orbit" }, vectors: { a: [0.5, 0.25], b: [1, 2, 3] } });
    await books.data.update({ id, properties: { title: "Orbit, revised" } });
    expect(await read()).toMatchObject({ properties: { title: "Orbit, revised" }, vectors: { a: [0.5, 0.25], b: [1, 2, 3] } });
    await books.data.replace({ id, properties: { title: "Orbit 2" }, vectors: { a: [0.75, 0.5], b: [3, 2, 1] } });
    expect(await read()).toMatchObject({ properties: { title: "Orbit 2" }, vectors: { a: [0.75, 0.5], b: [3, 2, 1] } });
    expect(await books.data.exists(id)).toBe(true);
    await books.data.deleteById(id);
    expect(await books.data.exists(id)).toBe(false);
  });

  it("creates a multi-tenant collection and its tenants, and keeps each tenant's objects apart", async () => {
    const client = await connect(double().port);
    await client.collections.create({
      name: "Diary",
      multiTenancy: weaviate.configure.multiTenancy({ enabled: true }),
      properties: [{ name: "text", dataType: "text" }],
      vectorizers: weaviate.configure.vectors.selfProvided(),
    });
    const diary = client.collections.get("Diary");
    expect((await diary.config.get()).multiTenancy.enabled).toBe(true);
    const created = await diary.tenants.create([{ name: "ann" }, { name: "bob", activityStatus: "INACTIVE" }]);
    expect(created).toEqual([
      { name: "ann", activityStatus: "ACTIVE" },
      { name: "bob", activityStatus: "INACTIVE" },
    ]);
    expect(await diary.tenants.getByName("bob")).toEqual({ name: "bob", activityStatus: "INACTIVE" });
    expect(await diary.tenants.getByName("nobody")).toBeNull();
    expect(await diary.tenants.update([{ name: "bob", activityStatus: "ACTIVE" }])).toEqual([{ name: "bob", activityStatus: "ACTIVE" }]);

    const ann = diary.withTenant("ann");
    const id = await ann.data.insert({ properties: { text: "dear diary" }, vectors: [0.1, 0.2, 0.3] });
    await ann.data.update({ id, properties: { text: "dear diary, again" } });
    const read = (tenant: string) => restClient(double().port).data.getterById().withClassName("Diary").withId(id).withTenant(tenant).withVector().do();
    expect(await read("ann")).toMatchObject({ id, tenant: "ann", properties: { text: "dear diary, again" }, vectors: { default: [0.1, 0.2, 0.3] } });
    await expect(read("bob")).rejects.toThrow(/404/);
    expect(await diary.withTenant("bob").data.exists(id)).toBe(false);
    await ann.data.deleteById(id);
    expect(await ann.data.exists(id)).toBe(false);
    await diary.tenants.remove(["bob"]);
    expect(await diary.tenants.getByName("bob")).toBeNull();
  });
});

describe("weaviate-client 3 with RBAC", () => {
  const double = useDouble({
    users: { users: [{ username: "reader", apiKey: "reader-key", roles: [{ name: "r", permissions: [{ action: "read_collections", collection: "Article" }] }] }] },
  });

  it("reads its own user and sees the collections it may read", async () => {
    const client = await connect(double().port, "reader-key");
    expect(await client.users.getMyUser()).toMatchObject({ id: "reader" });
    expect((await client.collections.listAll()).map((c) => c.name)).toEqual(["Article"]);
    await expect(client.collections.get("Note").config.get()).rejects.toThrow(/^Forbidden: .*read_collections \[\[Domain: collections, Collection: Note\]\]/);
  });
});
