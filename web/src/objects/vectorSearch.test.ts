import { describe, expect, it } from "vitest";
import type { SchemaDocument } from "../types";
import { VECTOR_TEXT_PROBLEM } from "../logic/vectorQuery";
import { createTestWorkbench, jsonResponse, type Answer, withAreas, type AreaValues } from "../actions/testing";

const SCHEMA: SchemaDocument = {
  classes: [
    { class: "Article", vectorizer: "none", vectorIndexType: "hnsw", properties: [{ name: "title", dataType: ["text"] }] },
    {
      class: "Recipe",
      vectorConfig: { flavor: { vectorizer: { none: {} } }, text_vec: { vectorizer: { "text2vec-transformers": {} } } },
      properties: [{ name: "name", dataType: ["text"] }],
    },
  ],
};
const ID = "aaaaaaaa-0000-4000-8000-000000000001";
const sample = (member: Record<string, unknown>) => jsonResponse({ objects: [{ id: ID, class: "Article", properties: {}, ...member }] });
const graphqlOff = () => jsonResponse({ error: [{ message: "graphql api is disabled" }] }, { status: 422, statusText: "Unprocessable Entity" });
const hits = (className: string) => jsonResponse({ data: { Get: { [className]: [{ title: "t", _additional: { id: ID, distance: 0 } }] } } });

function bench(answers: Answer[], initial: AreaValues = {}) {
  return createTestWorkbench(
    withAreas(
      { connection: { endpointInput: "http://127.0.0.1:9" }, schema: { schema: SCHEMA, selectedClassName: "Article" }, objects: { searchMode: "vector", searchText: "[0.1, 0.2, 0.3]" } },
      initial,
    ),
    answers,
  );
}

const sent = (w: ReturnType<typeof bench>) => w.requests.map((r) => r.method + " " + r.url.replace("http://127.0.0.1:9", ""));
const query = (w: ReturnType<typeof bench>, index: number) => (JSON.parse(w.requests[index].body!) as { query: string }).query;

describe("a search from a typed vector", () => {
  it("checks its length against an object's vector, then searches with nearVector", async () => {
    const w = bench([sample({ vector: [1, 2, 3] }), hits("Article")]);
    await w.actions.runSearch();
    expect(sent(w)).toStrictEqual(["GET /v1/objects?class=Article&limit=1&include=vector", "POST /v1/graphql"]);
    expect(query(w, 1)).toContain("Article(nearVector: {vector: [0.1, 0.2, 0.3]}, limit: 10) {");
    expect(w.state.objects).toMatchObject({ objectsError: "", objectsClass: "Article" });
    expect(w.state.objects.objects).toHaveLength(1);
  });

  it.each([
    ["[0.1, 0.2]", [sample({ vector: [1, 2, 3] })], "The vector has 2 numbers; Article's vector has 3."],
    ["0.1, 0.2, 0.3", [], VECTOR_TEXT_PROBLEM],
    ['["a"]', [], VECTOR_TEXT_PROBLEM],
  ])("says why %s cannot be searched and sends no search", async (text, answers, problem) => {
    const w = bench(answers, { objects: { searchText: text } });
    await w.actions.runSearch();
    expect(w.state.objects).toMatchObject({ objects: [], objectsError: problem, objectsLoading: false });
    expect(sent(w).filter((request) => !request.startsWith("GET /v1/objects"))).toStrictEqual([]);
  });

  it("targets the chosen named vector, whatever its module, and compares with that vector's length", async () => {
    const w = bench([jsonResponse({ objects: [{ id: ID, vectors: { flavor: [1, 2, 3, 4], text_vec: [1, 2, 3] } }] })], {
      schema: { selectedClassName: "Recipe" },
      objects: { targetVector: "flavor" },
    });
    await w.actions.runSearch();
    expect(w.state.objects.objectsError).toBe("The vector has 3 numbers; Recipe's flavor vector has 4.");
  });

  it("goes through the gRPC API's nearVector where GraphQL is off", async () => {
    const w = bench([sample({ vector: [1, 2, 3] }), graphqlOff(), jsonResponse({ results: [] })]);
    await w.actions.runSearch();
    expect(sent(w)[2]).toBe("POST /v1/grpc-web/weaviate.v1.Weaviate/Search");
    expect(JSON.parse(w.requests[2].body!)).toMatchObject({
      nearVector: { vectors: [{ vectorBytes: "zczMPc3MTD6amZk+", type: "VECTOR_TYPE_SINGLE_FP32" }] },
      metadata: { uuid: true, distance: true },
    });
  });
});

describe("Find similar", () => {
  const object = { id: ID, class: "Article", properties: { title: "t" } };

  it("searches from the object with nearObject, with the current filters", async () => {
    const w = bench([hits("Article")], {
      objects: { searchMode: "browse", filterRows: [{ key: 1, property: "title", operator: "Like", value: "rob*" }] },
    });
    await w.actions.findSimilar(object, ID);
    expect(query(w, 0)).toContain(`Article(nearObject: {id: "${ID}"}, limit: 10, where: {path: ["title"], operator: Like, valueText: "rob*"}) {`);
    expect(w.state.objects).toMatchObject({ objectsClass: "Article", pageCursors: [] });
  });

  it("goes through the gRPC API's nearObject where GraphQL is off, in the object's own class", async () => {
    const w = bench([graphqlOff(), jsonResponse({ results: [] })], { schema: { selectedClassName: "Recipe" }, objects: { objectsClass: "Article" } });
    await w.actions.findSimilar(object, ID);
    expect(JSON.parse(w.requests[1].body!)).toMatchObject({ collection: "Article", nearObject: { id: ID } });
    expect(JSON.parse(w.requests[1].body!)).not.toHaveProperty("filters");
  });
});
