import { describe, expect, it } from "vitest";
import type { InsertMode, SchemaDocument } from "../types";
import type { WorkbenchState } from "../view";
import { createTestWorkbench, jsonResponse, type Answer } from "./testing";
import { BATCH_CLASS_REQUIRED, NO_OBJECTS, OBJECT_CLASS_REQUIRED } from "../logic/insertPayload";

const ARTICLE = {
  class: "Article",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "wordCount", dataType: ["int"] },
    { name: "tags", dataType: ["text[]"] },
  ],
};
const SCHEMA: SchemaDocument = { classes: [ARTICLE] };
const EMPTY_SCHEMA: SchemaDocument = { classes: [] };

function bench(mode: InsertMode, payload: string, answers: Answer[] = [], more: Partial<WorkbenchState> = {}) {
  return createTestWorkbench({ schema: SCHEMA, selectedClassName: "Article", insertMode: mode, insertPayload: payload, ...more }, answers);
}

const OK = () => jsonResponse({});
const batchAnswer = (count: number) => jsonResponse(Array.from({ length: count }, () => ({ result: { status: "SUCCESS" } })));

describe("submitInsert: bodies sent", () => {
  it.each([
    ["object", '{"title":"x"}', "/v1/objects", '{"class":"Article","properties":{"title":"x"}}'],
    ["object", '{"class":"B","properties":{"t":1},"id":"abc"}', "/v1/objects", '{"class":"B","properties":{"t":1},"id":"abc"}'],
    ["object", '{"class":"B"}', "/v1/objects", '{"class":"Article","properties":{"class":"B"}}'],
    ["object", "", "/v1/objects", '{"class":"Article","properties":{}}'],
    ["object", '{"class":"B","properties":{}}', "/v1/objects", '{"class":"B","properties":{}}'],
    ["object", '{"class":"","properties":{"t":1}}', "/v1/objects", '{"class":"Article","properties":{"class":"","properties":{"t":1}}}'],
    ["object", "[1, 2]", "/v1/objects", '{"class":"Article","properties":[1,2]}'],
    [
      "batch",
      '[{"title":"a"},{"class":"X","properties":{"t":1}}]',
      "/v1/batch/objects",
      '{"objects":[{"class":"Article","properties":{"title":"a"}},{"class":"X","properties":{"t":1}}]}',
    ],
    ["batch", '{"title":"a"}', "/v1/batch/objects", '{"objects":[{"class":"Article","properties":{"title":"a"}}]}'],
    ["batch", '{"objects":[{"title":"a"}],"extra":1}', "/v1/batch/objects", '{"objects":[{"title":"a"}]}'],
    ["batch", '{"objects":[]}', "/v1/batch/objects", '{"objects":[]}'],
    ["batch", "", "/v1/batch/objects", '{"objects":[{"class":"Article","properties":{}}]}'],
    ["batch", '{"objects":{"title":"a"}}', "/v1/batch/objects", '{"objects":[{"class":"Article","properties":{"objects":{"title":"a"}}}]}'],
    ["schema", "", "/v1/schema", "{}"],
    ["schema", '{\n  "class": "Doc",\n  "vectorizer": "none"\n}', "/v1/schema", '{"class":"Doc","vectorizer":"none"}'],
  ] as const)("%s mode, editor %s", async (mode, payload, path, body) => {
    const count = mode === "batch" ? (JSON.parse(body) as { objects: unknown[] }).objects.length : 0;
    const workbench = bench(mode, payload, [mode === "batch" ? batchAnswer(count) : OK(), jsonResponse(SCHEMA)]);
    await workbench.actions.submitInsert();
    expect(workbench.requests[0]).toStrictEqual({
      url: "http://localhost:8083" + path,
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body,
    });
    expect(workbench.state.insertError).toBe("");
  });

  it("sends the key headers after Content-Type in cluster mode", async () => {
    const workbench = bench("object", "{}", [OK()], {
      connectionType: "cluster",
      apiKey: " key ",
      endpointInput: "abc.c0.europe-west3.gcp.weaviate.cloud",
    });
    await workbench.actions.submitInsert();
    expect(Object.entries(workbench.requests[0].headers)).toStrictEqual([
      ["Content-Type", "application/json"],
      ["Authorization", "Bearer key"],
      ["X-Weaviate-Api-Key", "key"],
    ]);
  });

  it("sends a complete list without a current class", async () => {
    const workbench = bench("batch", '[{"class":"A","properties":{"x":1}}]', [batchAnswer(1)], { schema: EMPTY_SCHEMA });
    await workbench.actions.submitInsert();
    expect(workbench.requests[0].body).toBe('{"objects":[{"class":"A","properties":{"x":1}}]}');
  });
});

describe("submitInsert: refusals before any request", () => {
  it.each([
    ["batch", "[]", SCHEMA, NO_OBJECTS],
    ["object", '{"title":"x"}', EMPTY_SCHEMA, OBJECT_CLASS_REQUIRED],
    ["object", "", EMPTY_SCHEMA, OBJECT_CLASS_REQUIRED],
    ["batch", "", EMPTY_SCHEMA, BATCH_CLASS_REQUIRED],
    ["batch", '[{"class":"A","properties":{"x":1}},{"title":"b"}]', EMPTY_SCHEMA, BATCH_CLASS_REQUIRED],
    ["object", "null", SCHEMA, "The editor holds null"],
    ["batch", "null", SCHEMA, "The editor holds null"],
    ["batch", '[{"title":"a"},null]', SCHEMA, "Batch element 2 is null"],
    ["object", " ", SCHEMA, "JSON"],
    ["schema", "{broken", SCHEMA, "JSON"],
  ] as const)("%s mode, editor %j", async (mode, payload, schema, message) => {
    const workbench = bench(mode, payload, [], { schema, insertResult: { success: 3, failed: 0, errors: [] } });
    await workbench.actions.submitInsert();
    expect(workbench.requests).toHaveLength(0);
    expect(workbench.state.insertError).toContain(message);
    expect(workbench.state).toMatchObject({ insertResult: null, insertSubmitting: false, insertPayload: payload, insertMode: mode });
  });

  it("shows the batch message in full, on one line", () => {
    expect(BATCH_CLASS_REQUIRED).toBe(
      'Class is required for batch insert. Select a class or use {"objects":[{"class":"...","properties":{...}}]} format.',
    );
  });
});

describe("submitInsert: outcomes", () => {
  it("tallies a batch answer", async () => {
    const answer = jsonResponse([
      { result: { status: "SUCCESS" } },
      { result: { status: "FAILED", errors: { error: [{ message: "m1" }, { message: "" }, { message: "m2" }] } } },
    ]);
    const workbench = bench("batch", '[{"title":"a"},{"title":"b"}]', [answer], { insertError: "old" });
    await workbench.actions.submitInsert();
    expect(workbench.state).toMatchObject({
      insertResult: { success: 1, failed: 1, errors: ["m1", "m2"] },
      insertError: "",
      insertSubmitting: false,
    });
  });

  it("records one created object without reading the answer", async () => {
    const workbench = bench("object", "{}", [new Response("not json", { status: 200 })]);
    await workbench.actions.submitInsert();
    expect(workbench.state.insertResult).toStrictEqual({ success: 1, failed: 0, errors: [] });
  });

  it("keeps the button disabled while the request is in flight, and the text, mode and file name after", async () => {
    let release!: (response: Response) => void;
    const pending = new Promise<Response>((resolve) => (release = resolve));
    const workbench = bench("object", '{"title":"x"}', [() => pending], { importFileName: "rows.csv" });
    const running = workbench.actions.submitInsert();
    expect(workbench.state.insertSubmitting).toBe(true);
    // Editing meanwhile changes nothing about what was sent or how it is counted.
    workbench.actions.chooseInsertMode("batch");
    release(OK());
    await running;
    expect(workbench.state).toMatchObject({ insertSubmitting: false, insertResult: { success: 1, failed: 0, errors: [] } });
    expect(workbench.requests[0].body).toBe('{"class":"Article","properties":{"title":"x"}}');
  });

  it.each([
    ["a status outside 200-299", () => new Response("{\"error\":[]}", { status: 422, statusText: "Unprocessable Entity" }), "Weaviate returned 422 Unprocessable Entity"],
    ["an empty status text", () => new Response(null, { status: 500 }), "Weaviate returned 500 "],
    ["a network failure, unchanged", () => new TypeError("Failed to fetch"), "Failed to fetch"],
    ["a refused host command", () => ({ reject: "Command native_http_fetch not found" }), "Unable to insert objects"],
    ["a batch answer that is not JSON", () => new Response("<html>", { status: 200 }), "JSON"],
    ["a batch answer that is an object", () => jsonResponse({ objects: [] }), "not a list of results"],
    ["a batch answer with a null entry", () => jsonResponse([null]), "result 1 is null"],
  ])("fails on %s", async (_name, answer, message) => {
    const workbench = bench("batch", '[{"title":"a"}]', [answer()], { insertResult: { success: 1, failed: 0, errors: [] } });
    await workbench.actions.submitInsert();
    expect(workbench.state.insertError).toContain(message);
    if (message.endsWith(" ")) expect(workbench.state.insertError).toBe(message);
    expect(workbench.state).toMatchObject({ insertResult: null, insertSubmitting: false, insertPayload: '[{"title":"a"}]' });
  });

  it("reloads the schema after creating a class, ending on its Overview with the editor reset", async () => {
    const created = { classes: [{ class: "Doc", properties: [{ name: "body", dataType: ["text"] }] }, ARTICLE] };
    const workbench = bench("schema", '{"class":"Doc"}', [OK(), jsonResponse(created)], { activeTab: "insert" });
    await workbench.actions.submitInsert();
    expect(workbench.state.insertSubmitting).toBe(false);
    expect(workbench.requests.map((request) => request.method + " " + request.url)).toStrictEqual([
      "POST http://localhost:8083/v1/schema",
      "GET http://localhost:8083/v1/schema",
    ]);
    await Promise.resolve().then(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(workbench.state).toMatchObject({
      schema: created,
      // The first class by name, not by the server's order.
      selectedClassName: "Article",
      activeTab: "overview",
      insertMode: "schema",
      insertResult: null,
      insertPayload: expect.stringContaining('"class": "MyClass"'),
      connecting: false,
    });
  });

  it("reloads only the target class after a class creation when one is set in the rail", async () => {
    const workbench = bench("schema", '{"class":"Doc"}', [OK(), jsonResponse(ARTICLE)], { targetClass: "Article" });
    await workbench.actions.submitInsert();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(workbench.requests[1].url).toBe("http://localhost:8083/v1/schema/Article");
    expect(workbench.state.schema).toStrictEqual({ classes: [ARTICLE] });
  });

  it("keeps the result on screen when the reload after a class creation fails", async () => {
    const workbench = bench("schema", '{"class":"Doc"}', [OK(), new Response(null, { status: 503, statusText: "Service Unavailable" })], {
      activeTab: "insert",
    });
    await workbench.actions.submitInsert();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(workbench.state).toMatchObject({
      activeTab: "insert",
      insertResult: { success: 1, failed: 0, errors: [] },
      connectionError: "Weaviate returned 503 Service Unavailable",
      schema: null,
    });
  });
});

describe("mode, template and file import", () => {
  it("changing the mode writes its template and clears the file name, result and error", () => {
    const workbench = bench("batch", "typed", [], { importFileName: "a.csv", insertResult: { success: 1, failed: 0, errors: [] }, insertError: "e" });
    workbench.actions.chooseInsertMode("object");
    expect(workbench.state).toMatchObject({ insertMode: "object", importFileName: "", insertResult: null, insertError: "" });
    expect(JSON.parse(workbench.state.insertPayload)).toStrictEqual({ class: "Article", properties: { title: "", wordCount: 0, tags: [] } });
  });

  it("Reset template rewrites the editor and file name but keeps the result and error", () => {
    const result = { success: 2, failed: 1, errors: ["m"] };
    const workbench = bench("batch", "typed", [], { importFileName: "a.csv", insertResult: result, insertError: "e" });
    workbench.actions.resetInsertTemplate();
    expect(workbench.state).toMatchObject({ importFileName: "", insertResult: result, insertError: "e", insertMode: "batch" });
    expect(JSON.parse(workbench.state.insertPayload)).toStrictEqual([{ title: "", wordCount: 0, tags: [] }]);
  });

  it("imports a CSV file typed by the class current when it was chosen, dropping a byte-order mark", async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("title,wordCount\nA,5\n")]);
    const workbench = bench("batch", "typed", [], { insertError: "kept", insertResult: { success: 1, failed: 0, errors: [] } });
    const reading = workbench.actions.importFile(new File([bytes], "rows.CSV"));
    expect(workbench.state.importFileName).toBe("rows.CSV");
    workbench.state.schema = EMPTY_SCHEMA; // a class change after the choice does not retype the file
    await reading;
    expect(workbench.state.insertPayload).toBe('[\n  {\n    "title": "A",\n    "wordCount": 5\n  }\n]');
    expect(workbench.state).toMatchObject({ insertError: "kept", insertResult: { success: 1, failed: 0, errors: [] } });
  });

  it("repairs invalid UTF-8 and places a non-CSV file unchanged", async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, 0x7b, 0xff, 0x7d]);
    const workbench = bench("object", "typed");
    await workbench.actions.importFile(new File([bytes], "doc.json"));
    expect(workbench.state.insertPayload).toBe("{\uFFFD}");
  });

  it("takes the first row in object mode", async () => {
    const workbench = bench("object", "typed");
    await workbench.actions.importFile(new File(["title,tags\nHello,a|b\nSecond,c\n"], "a.csv"));
    expect(workbench.state.insertPayload).toBe('{\n  "title": "Hello",\n  "tags": [\n    "a",\n    "b"\n  ]\n}');
  });

  it("leaves the editor alone when the file cannot be read, its name still shown", async () => {
    const workbench = bench("batch", "typed");
    await workbench.actions.importFile({ name: "gone.csv", text: () => Promise.reject(new DOMException("NotReadableError")) });
    expect(workbench.state).toMatchObject({ insertPayload: "typed", importFileName: "gone.csv", insertError: "" });
  });

  it("shows the second file's name and fills the editor from whichever read completes last", async () => {
    let finishFirst!: (text: string) => void;
    const first = { name: "first.json", text: () => new Promise<string>((resolve) => (finishFirst = resolve)) };
    const workbench = bench("batch", "typed");
    const firstRead = workbench.actions.importFile(first);
    await workbench.actions.importFile(new File(["second"], "second.json"));
    expect(workbench.state).toMatchObject({ importFileName: "second.json", insertPayload: "second" });
    finishFirst("first");
    await firstRead;
    expect(workbench.state).toMatchObject({ importFileName: "second.json", insertPayload: "first" });
  });

  it("keeps the file read last when a CSV file read before it is still being converted", async () => {
    const workbench = bench("batch", "typed");
    const csvImport = workbench.actions.importFile(new File(["title\nA\n"], "first.csv"));
    const jsonImport = workbench.actions.importFile(new File(["second"], "second.json"));
    await Promise.all([csvImport, jsonImport]);
    expect(workbench.state).toMatchObject({ importFileName: "second.json", insertPayload: "second" });
  });
});
