// Named vectors (vectorConfig) as current servers store, take and search them: class creation and its
// errors, the stored shape, object vectors on write and read, and target vectors in GraphQL and REST Search.

import { describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../src/index.js";
import { EMBEDDING_DIMENSIONS } from "../src/search/vectorizer.js";
import { call, data, gql, gqlError, useDouble } from "./helpers.js";

const err = (message: string) => ({ error: [{ message }] });
const RECIPE_SOUP = "Tomato Soup";
// A hand-made vector as long as the text vectorizer's, so that it fits next to the seed's vectors.
const OWN_VECTOR = Array.from({ length: EMBEDDING_DIMENSIONS }, (_, i) => (i % 2 ? 0.5 : 0.25));

describe("creating classes with named vectors", () => {
  const double = useDouble();
  const create = (body: object) => call(double(), "POST", "/v1/schema", { class: "Book", properties: [{ name: "title", dataType: ["text"] }], ...body });

  it.each([
    ["a class-level vectorizer as well", { vectorizer: "none", vectorConfig: { v: { vectorizer: { none: {} } } } }, "creating a class with both a class level vector index and named vectors is forbidden"],
    ["a class-level index type as well", { vectorIndexType: "flat", vectorConfig: { v: { vectorizer: { none: {} } } } }, "creating a class with both a class level vector index and named vectors is forbidden"],
    ["no vectorizer", { vectorConfig: { v: { vectorIndexType: "hnsw" } } }, "class.VectorConfig.Vectorizer must be an object, got <nil>"],
    ["a vectorizer given as a string", { vectorConfig: { v: { vectorizer: "none" } } }, "class.VectorConfig.Vectorizer must be an object, got string"],
    ["two vectorizer modules", { vectorConfig: { v: { vectorizer: { none: {}, "text2vec-openai": {} } } } }, "class.VectorConfig.Vectorizer must consist only 1 configuration, got: 2"],
    ["an unknown module", { vectorConfig: { v: { vectorizer: { "text2vec-nope": {} } } } }, "class.VectorConfig.Vectorizer module with name text2vec-nope doesn't exist"],
    [
      "a vector name GraphQL cannot carry",
      { vectorConfig: { "my-vec": { vectorizer: { none: {} } } } },
      'class.VectorConfig target vector name "my-vec" is not valid, in Weaviate target vector names are restricted to valid GraphQL names, which must be “/[_A-Za-z][_0-9A-Za-z]{0,229}/”.',
    ],
    ["an unknown index type", { vectorConfig: { v: { vectorizer: { none: {} }, vectorIndexType: "none" } } }, 'unrecognized or unsupported vectorIndexType "none"'],
  ])("refuses %s with 422", async (_name, body, message) => {
    const a = await create(body);
    expect([a.status, a.json]).toEqual([422, { allowed: null, ...err(message) }]);
  });

  it("stores each named vector with its own module and index, and no class-level vector settings", async () => {
    const a = await create({
      vectorConfig: {
        title_vec: { vectorizer: { "text2vec-openai": { properties: ["title"] } }, vectorIndexType: "hnsw", vectorIndexConfig: { distance: "dot" } },
        own: { vectorizer: { none: {} }, vectorIndexType: "flat" },
      },
    });
    expect(a.status).toBe(200);
    const read = (await call(double(), "GET", "/v1/schema/Book")).json as Record<string, any>;
    expect(read).toEqual(a.json);
    for (const legacy of ["vectorizer", "vectorIndexType", "vectorIndexConfig", "moduleConfig"]) expect(read).not.toHaveProperty(legacy);
    expect(read.vectorConfig.title_vec.vectorizer).toEqual({ "text2vec-openai": { properties: ["title"], vectorizeClassName: true } });
    expect(read.vectorConfig.title_vec.vectorIndexConfig).toMatchObject({ distance: "dot", filterStrategy: "acorn", rq: { bits: 8, enabled: false, rescoreLimit: 20 } });
    expect(read.vectorConfig.own).toEqual({
      vectorIndexType: "flat",
      vectorizer: { none: {} },
      vectorIndexConfig: {
        distance: "cosine",
        vectorCacheMaxObjects: 1000000000000,
        pq: { cache: false, enabled: false, rescoreLimit: -1 },
        bq: { cache: false, enabled: false, rescoreLimit: -1 },
        sq: { cache: false, enabled: false, rescoreLimit: -1 },
        rq: { bits: 8, cache: false, enabled: false, rescoreLimit: -1 },
        skipDefaultQuantization: false,
        trackDefaultQuantization: false,
      },
    });
    // The text module's defaults reach every text property.
    expect(read.properties[0].moduleConfig).toEqual({ "text2vec-openai": { skip: false, vectorizePropertyName: false } });
  });

  it("the seed's current-client class carries one named vector default with a text vectorizer", async () => {
    const story = (await call(double(), "GET", "/v1/schema/Story")).json as Record<string, any>;
    expect(Object.keys(story.vectorConfig)).toEqual(["default"]);
    expect(story.vectorConfig.default.vectorizer).toEqual({ "text2vec-weaviate": { vectorizeClassName: true } });
    expect(story).not.toHaveProperty("vectorizer");
    const recipe = (await call(double(), "GET", "/v1/schema/Recipe")).json as Record<string, any>;
    expect(Object.keys(recipe.vectorConfig).sort()).toEqual(["flavor", "text_vec"]);
  });
});

describe("auto-schema per profile", () => {
  it.each([
    ["1.39", { vectorConfig: { default: expect.objectContaining({ vectorizer: { none: {} }, vectorIndexType: "hnsw" }) } }, ["vectorizer"]],
    ["1.28", { vectorizer: "none", vectorIndexType: "hnsw" }, ["vectorConfig"]],
  ] as const)("on %s creates the class with %j", async (profile, expected, absent) => {
    const d = await startWeaviateDouble({ port: 0, profile });
    try {
      expect((await call(d, "POST", "/v1/objects", { class: "Gizmo", properties: { name: "x" }, vector: [1, 0] })).status).toBe(200);
      const cls = (await call(d, "GET", "/v1/schema/Gizmo")).json as Record<string, unknown>;
      expect(cls).toMatchObject(expected);
      for (const key of absent) expect(cls).not.toHaveProperty(key);
      // The vector given at the top level lands in the class's only vector either way.
      const objs = (await call(d, "GET", "/v1/objects?class=Gizmo&include=vector")).json as { objects: Array<Record<string, unknown>> };
      expect(objs.objects[0].vector ?? (objs.objects[0].vectors as Record<string, unknown>).default).toEqual([1, 0]);
    } finally {
      await d.close();
    }
  });
});

describe("object vectors", () => {
  const double = useDouble();

  it.each([
    ["an unknown vector name", { class: "Recipe", properties: { name: "x" }, vectors: { nope: [1, 2, 3] } }, "collection Recipe does not have configuration for vector nope"],
    ["a top-level vector on a class with two named vectors", { class: "Recipe", properties: { name: "x" }, vector: [1, 2, 3] }, "collection Recipe configuration does not have single vector index"],
    ["named vectors on a class with a legacy vector", { class: "Note", properties: { text: "x" }, vectors: { a: [1, 2, 3] } }, "collection Note is configured without multiple named vectors, but received named vectors: [a]"],
  ])("refuses %s: 422 on a single create, the raw message per object in a batch", async (_name, object, message) => {
    const single = await call(double(), "POST", "/v1/objects", object);
    expect([single.status, single.json]).toEqual([422, err(`invalid object: ${message}`)]);
    const batch = (await call(double(), "POST", "/v1/batch/objects", { objects: [object] })).json as Array<{ result: unknown }>;
    expect(batch[0].result).toEqual({ errors: { error: [{ message }] }, status: "FAILED" });
  });

  it.each([
    ["a top-level vector on a class with one named vector goes to it", { class: "Story", properties: { title: "x" }, vector: OWN_VECTOR }, { vectors: { default: OWN_VECTOR } }],
    ["vectors.default on a legacy class goes to the legacy vector", { class: "Note", properties: { text: "x" }, vectors: { default: [0.1, 0.2, 0.3] } }, { vector: [0.1, 0.2, 0.3] }],
  ])("%s", async (_name, object, expected) => {
    const a = await call(double(), "POST", "/v1/objects", object);
    expect(a.status, a.text).toBe(200);
    const id = (a.json as { id: string }).id;
    const read = (await call(double(), "GET", `/v1/objects/${object.class}/${id}?include=vector`)).json as Record<string, unknown>;
    expect(read).toMatchObject(expected);
  });

  it("reads named vectors back as a map with include=vector, and no legacy vector", async () => {
    const list = (await call(double(), "GET", "/v1/objects?class=Recipe&include=vector&limit=10")).json as { objects: Array<Record<string, any>> };
    const soup = list.objects.find((o) => o.properties.name === RECIPE_SOUP)!;
    expect(soup).not.toHaveProperty("vector");
    expect(soup.vectors.flavor).toEqual([0.9, 0.2, 0.1]);
    expect(soup.vectors.text_vec.length).toBeGreaterThan(3);
    const plain = (await call(double(), "GET", `/v1/objects/Recipe/${soup.id}`)).json as Record<string, unknown>;
    expect(plain).not.toHaveProperty("vectors");
  });
});

describe("target vectors", () => {
  const double = useDouble({ restSearch: "on" });
  const get = (args: string) => gql(double(), `{ Get { Recipe(${args}, limit: 1) { name } } }`);

  it.each([
    ["nearVector without a target", "nearVector: {vector: [0.9, 0.2, 0.1]}", "explorer: get class: validate target vector: multiple vectorizers configuration found, please specify target vector name"],
    ["nearObject without a target", `nearObject: {id: "${"00000000-0000-0000-0000-000000000000"}"}`, "explorer: get class: validate target vector: multiple vectorizers configuration found, please specify target vector name"],
    ["nearText without a target", 'nearText: {concepts: ["soup"]}', "explorer: get class: vectorize params: vectorize params: multiple vectorizers configuration found, please specify target vector name"],
    ["hybrid without a target, even with alpha 0", 'hybrid: {query: "soup", alpha: 0}', "multiple vectorizers configuration found, please specify target vector name"],
    [
      "nearVector with an unknown target",
      'nearVector: {vector: [0.9, 0.2, 0.1], targetVectors: ["nope"]}',
      // The shard's name is random on a server: 12 letters and digits.
      /^explorer: get class: vector search: object vector search at index recipe: shard recipe_[A-Za-z0-9]{12}: index for target vector "nope" not found$/,
    ],
    [
      "nearText with an unknown target",
      'nearText: {concepts: ["soup"], targetVectors: ["nope"]}',
      "explorer: get class: vectorize search vector: vectorize params: could not vectorize input for collection Recipe with search-type nearText, targetVector nope and parameters &{[soup] 0 false 0 false <nil> <nil> [nope]}. Make sure a vectorizer module is configured for this class",
    ],
  ] as Array<[string, string, string | RegExp]>)("GraphQL refuses %s", async (_name, args, message) => {
    const text = gqlError(await get(args));
    if (message instanceof RegExp) expect(text).toMatch(message);
    else expect(text).toBe(message);
  });

  it.each([
    ["nearVector on the hand-made vectors", 'nearVector: {vector: [0.9, 0.2, 0.1], targetVectors: ["flavor"]}'],
    ["nearText on the text vector", 'nearText: {concepts: ["tomato garlic soup"], targetVectors: ["text_vec"]}'],
    ["hybrid on the text vector", 'hybrid: {query: "tomato soup", targetVectors: ["text_vec"]}'],
  ])("GraphQL searches with %s", async (_name, args) => {
    expect(data(await get(args)).Get.Recipe).toEqual([{ name: RECIPE_SOUP }]);
  });

  it("a class with one named vector needs no target", async () => {
    const hits = data(await gql(double(), '{ Get { Story(nearText: {concepts: ["bakery bread moon"]}, limit: 1) { title } } }')).Get.Story;
    expect(hits).toEqual([{ title: "Moon Bakery" }]);
  });

  const search = (type: string, body: object) => call(double(), "POST", `/v1/search/Recipe/${type}`, body);
  it.each([
    ["near-text", { query: ["soup"] }, 422, "collection Recipe has multiple vectors, but no target vectors were provided"],
    ["hybrid", { query: "soup" }, 422, "collection Recipe has multiple vectors, but no target vectors were provided"],
    ["near-text", { query: ["soup"], targetVector: "nope" }, 400, "collection Recipe does not have named vector nope configured. Available named vectors [text_vec flavor]"],
    ["near-text", { query: ["soup"], targetVector: "flavor" }, 422, 'near-text is not supported: collection Recipe has no vectorizer module configured for target vector "flavor"'],
    ["hybrid", { query: "soup", targetVector: "flavor" }, 422, 'hybrid with alpha > 0 is not supported: collection Recipe has no vectorizer module configured for target vector "flavor"'],
  ])("REST Search %s with %j answers %i", async (type, body, status, message) => {
    const a = await search(type, body);
    expect([a.status, a.json]).toEqual([status, err(message)]);
  });

  it.each([
    ["near-text", { query: ["tomato garlic soup"], targetVector: "text_vec" }],
    ["hybrid", { query: "tomato soup", targetVector: "flavor", alpha: 0 }],
  ])("REST Search %s finds the soup with %j", async (type, body) => {
    const a = await search(type, { ...body, limit: 1, returnProperties: ["name"] });
    expect((a.json as { results: Array<{ properties: unknown }> }).results.map((r) => r.properties), a.text).toEqual([{ name: RECIPE_SOUP }]);
  });
});
