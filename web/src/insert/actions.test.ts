import { afterEach, describe, expect, it, vi } from "vitest";
import type { InsertMode, SchemaDocument } from "../types";
import { createTestWorkbench, jsonResponse, type Answer, withAreas, type AreaValues } from "../actions/testing";
import { EDITOR_CHANGED } from "./actions";
import { STEP_CHARS } from "../logic/insertSteps";
import { takeLineStarts } from "../logic/insertLines";
import { lineStarts } from "../logic/textLines";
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

function bench(mode: InsertMode, payload: string, answers: Answer[] = [], more: AreaValues = {}) {
  return createTestWorkbench(withAreas({
    schema: { schema: SCHEMA, selectedClassName: "Article" },
    insert: { insertMode: mode, insertPayload: payload },
  }, more), answers);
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
    expect(workbench.state.insert.insertError).toBe("");
  });

  it("sends the key headers after Content-Type in cluster mode", async () => {
    const workbench = bench("object", "{}", [OK()], {
      connection: { connectionType: "cluster", apiKey: " key ", endpointInput: "abc.c0.europe-west3.gcp.weaviate.cloud" },
    });
    await workbench.actions.submitInsert();
    expect(Object.entries(workbench.requests[0].headers)).toStrictEqual([
      ["Content-Type", "application/json"],
      ["Authorization", "Bearer key"],
      ["X-Weaviate-Api-Key", "key"],
    ]);
  });

  it("sends a complete list without a current class", async () => {
    const workbench = bench("batch", '[{"class":"A","properties":{"x":1}}]', [batchAnswer(1)], { schema: { schema: EMPTY_SCHEMA } });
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
    const workbench = bench(mode, payload, [], { schema: { schema }, insert: { insertResult: { success: 3, failed: 0, errors: [] } } });
    await workbench.actions.submitInsert();
    expect(workbench.requests).toHaveLength(0);
    expect(workbench.state.insert.insertError).toContain(message);
    expect(workbench.state).toMatchObject({ insert: { insertResult: null, insertSubmitting: false, insertPayload: payload, insertMode: mode } });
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
    const workbench = bench("batch", '[{"title":"a"},{"title":"b"}]', [answer], { insert: { insertError: "old" } });
    await workbench.actions.submitInsert();
    expect(workbench.state).toMatchObject({
      insert: { insertResult: { success: 1, failed: 1, errors: ["m1", "m2"] }, insertError: "", insertSubmitting: false },
    });
  });

  it.each([
    ["an object", "object" as const, '{"title":"x"}', OK()],
    ["a batch", "batch" as const, '[{"title":"a"}]', batchAnswer(1)],
  ])("asks the count of the listed class again after %s went in", async (_, mode, payload, answer) => {
    const counted = jsonResponse({ data: { Aggregate: { Article: [{ meta: { count: 13 } }] } } });
    const w = bench(mode, payload, [answer, counted], { objects: { objectCount: 12, pageCursors: [""] } });
    await w.actions.submitInsert();
    await vi.waitFor(() => expect(w.state.objects.objectCount).toBe(13));
    expect(w.requests.map((r) => new URL(r.url).pathname)).toStrictEqual([mode === "object" ? "/v1/objects" : "/v1/batch/objects", "/v1/graphql"]);
  });

  it("records one created object without reading the answer", async () => {
    const workbench = bench("object", "{}", [new Response("not json", { status: 200 })]);
    await workbench.actions.submitInsert();
    expect(workbench.state.insert.insertResult).toStrictEqual({ success: 1, failed: 0, errors: [] });
  });

  it("keeps the button disabled while the request is in flight, and the text, mode and file name after", async () => {
    let release!: (response: Response) => void;
    const pending = new Promise<Response>((resolve) => (release = resolve));
    const workbench = bench("object", '{"title":"x"}', [() => pending], { insert: { importFileName: "rows.csv" } });
    const running = workbench.actions.submitInsert();
    expect(workbench.state.insert.insertSubmitting).toBe(true);
    // Editing meanwhile changes nothing about what was sent or how it is counted.
    workbench.actions.chooseInsertMode("batch");
    release(OK());
    await running;
    expect(workbench.state).toMatchObject({ insert: { insertSubmitting: false, insertResult: { success: 1, failed: 0, errors: [] } } });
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
    const workbench = bench("batch", '[{"title":"a"}]', [answer()], { insert: { insertResult: { success: 1, failed: 0, errors: [] } } });
    await workbench.actions.submitInsert();
    expect(workbench.state.insert.insertError).toContain(message);
    if (message.endsWith(" ")) expect(workbench.state.insert.insertError).toBe(message);
    expect(workbench.state).toMatchObject({ insert: { insertResult: null, insertSubmitting: false, insertPayload: '[{"title":"a"}]' } });
  });

  it("reloads the schema after creating a class, ending on its Overview with the editor reset", async () => {
    const created = { classes: [{ class: "Doc", properties: [{ name: "body", dataType: ["text"] }] }, ARTICLE] };
    const workbench = bench("schema", '{"class":"Doc"}', [OK(), jsonResponse(created)], { navigation: { activeTab: "insert" } });
    await workbench.actions.submitInsert();
    expect(workbench.state.insert.insertSubmitting).toBe(false);
    expect(workbench.requests.map((request) => request.method + " " + request.url)).toStrictEqual([
      "POST http://localhost:8083/v1/schema",
      "GET http://localhost:8083/v1/schema",
    ]);
    await Promise.resolve().then(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(workbench.state).toMatchObject({
      connection: { connecting: false },
      // The first class by name, not by the server's order.
      schema: { schema: created, selectedClassName: "Article" },
      navigation: { activeTab: "overview" },
      insert: { insertMode: "schema", insertResult: null, insertPayload: expect.stringContaining('"class": "MyClass"') },
    });
  });

  it("reloads only the target class after a class creation when one is set in the rail", async () => {
    const workbench = bench("schema", '{"class":"Doc"}', [OK(), jsonResponse(ARTICLE)], { connection: { targetClass: "Article" } });
    await workbench.actions.submitInsert();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(workbench.requests[1].url).toBe("http://localhost:8083/v1/schema/Article");
    expect(workbench.state.schema.schema).toStrictEqual({ classes: [ARTICLE] });
  });

  it("keeps the result on screen when the reload after a class creation fails", async () => {
    const workbench = bench("schema", '{"class":"Doc"}', [OK(), new Response(null, { status: 503, statusText: "Service Unavailable" })], {
      navigation: { activeTab: "insert" },
    });
    await workbench.actions.submitInsert();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(workbench.state).toMatchObject({
      connection: { connectionError: "Weaviate returned 503 Service Unavailable" },
      schema: { schema: null },
      navigation: { activeTab: "insert" },
      insert: { insertResult: { success: 1, failed: 0, errors: [] } },
    });
  });
});

describe("mode, template and file import", () => {
  it("changing the mode writes its template and clears the file name, result and error", () => {
    const workbench = bench("batch", "typed", [], {
      insert: { importFileName: "a.csv", insertResult: { success: 1, failed: 0, errors: [] }, insertError: "e" },
    });
    workbench.actions.chooseInsertMode("object");
    expect(workbench.state).toMatchObject({ insert: { insertMode: "object", importFileName: "", insertResult: null, insertError: "" } });
    expect(JSON.parse(workbench.state.insert.insertPayload)).toStrictEqual({ class: "Article", properties: { title: "", wordCount: 0, tags: [] } });
  });

  it("Reset template rewrites the editor and file name but keeps the result and error", () => {
    const result = { success: 2, failed: 1, errors: ["m"] };
    const workbench = bench("batch", "typed", [], { insert: { importFileName: "a.csv", insertResult: result, insertError: "e" } });
    workbench.actions.resetInsertTemplate();
    expect(workbench.state).toMatchObject({ insert: { importFileName: "", insertResult: result, insertError: "e", insertMode: "batch" } });
    expect(JSON.parse(workbench.state.insert.insertPayload)).toStrictEqual([{ title: "", wordCount: 0, tags: [] }]);
  });

  it("imports a CSV file typed by the class current when it was chosen, dropping a byte-order mark", async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("title,wordCount\nA,5\n")]);
    const workbench = bench("batch", "typed", [], { insert: { insertError: "kept", insertResult: { success: 1, failed: 0, errors: [] } } });
    const reading = workbench.actions.importFile(new File([bytes], "rows.CSV"));
    expect(workbench.state.insert.importFileName).toBe("rows.CSV");
    workbench.set.schema.setSchema(EMPTY_SCHEMA); // a class change after the choice does not retype the file
    await reading;
    expect(workbench.state.insert.insertPayload).toBe('[\n  {\n    "title": "A",\n    "wordCount": 5\n  }\n]');
    expect(workbench.state).toMatchObject({ insert: { insertError: "kept", insertResult: { success: 1, failed: 0, errors: [] } } });
  });

  it("repairs invalid UTF-8 and places a non-CSV file unchanged", async () => {
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, 0x7b, 0xff, 0x7d]);
    const workbench = bench("object", "typed");
    await workbench.actions.importFile(new File([bytes], "doc.json"));
    expect(workbench.state.insert.insertPayload).toBe("{\uFFFD}");
  });

  it("takes the first row in object mode", async () => {
    const workbench = bench("object", "typed");
    await workbench.actions.importFile(new File(["title,tags\nHello,a|b\nSecond,c\n"], "a.csv"));
    expect(workbench.state.insert.insertPayload).toBe('{\n  "title": "Hello",\n  "tags": [\n    "a",\n    "b"\n  ]\n}');
  });

  it("names the line of a JSON Lines file that cannot be taken, the editor unchanged", async () => {
    const workbench = bench("batch", "typed");
    await workbench.actions.importFile(new File(['{"properties":{"title":"A"}}\n\n{"title":"B"}\n'], "rows.jsonl"));
    expect(workbench.state).toMatchObject({
      insert: {
        insertPayload: "typed",
        importFileName: "rows.jsonl",
        insertError: 'Line 3 has a member "title" that an exported object does not have.',
      },
    });
  });

  it("leaves the editor alone when the file cannot be read, its name still shown", async () => {
    const workbench = bench("batch", "typed");
    await workbench.actions.importFile({ name: "gone.csv", text: () => Promise.reject(new DOMException("NotReadableError")) });
    expect(workbench.state).toMatchObject({ insert: { insertPayload: "typed", importFileName: "gone.csv", insertError: "" } });
  });

  it("shows the second file's name and fills the editor from whichever read completes last", async () => {
    let finishFirst!: (text: string) => void;
    const first = { name: "first.json", text: () => new Promise<string>((resolve) => (finishFirst = resolve)) };
    const workbench = bench("batch", "typed");
    const firstRead = workbench.actions.importFile(first);
    await workbench.actions.importFile(new File(["second"], "second.json"));
    expect(workbench.state).toMatchObject({ insert: { importFileName: "second.json", insertPayload: "second" } });
    finishFirst("first");
    await firstRead;
    expect(workbench.state).toMatchObject({ insert: { importFileName: "second.json", insertPayload: "first" } });
  });

  it("names the file being read until the editor is filled, the last one chosen of those still running", async () => {
    const finish: Record<string, (text: string) => void> = {};
    const deferred = (name: string) => ({ name, text: () => new Promise<string>((resolve) => (finish[name] = resolve)) });
    const workbench = bench("batch", "typed");
    const first = workbench.actions.importFile(deferred("first.csv"));
    expect(workbench.state.insert.importReading).toBe("first.csv");
    const second = workbench.actions.importFile(deferred("second.json"));
    expect(workbench.state.insert.importReading).toBe("second.json");
    finish["second.json"]("2");
    await second;
    expect(workbench.state).toMatchObject({ insert: { importReading: "first.csv", insertPayload: "2" } });
    finish["first.csv"]("title\nA\n");
    await first;
    expect(workbench.state).toMatchObject({ insert: { importReading: "", insertPayload: '[\n  {\n    "title": "A"\n  }\n]' } });
    await workbench.actions.importFile({ name: "gone.csv", text: () => Promise.reject(new DOMException("NotReadableError")) });
    expect(workbench.state.insert.importReading).toBe("");
  });

  it("hands the editor the line starts of the imported text", async () => {
    const workbench = bench("batch", "typed");
    await workbench.actions.importFile(new File(["title,tags\nA,x|y\nB,\n"], "rows.csv"));
    const text = workbench.state.insert.insertPayload;
    expect(takeLineStarts(text)).toStrictEqual(lineStarts(text));
  });

  it("keeps the file read last when a CSV file read before it is still being converted", async () => {
    const workbench = bench("batch", "typed");
    const csvImport = workbench.actions.importFile(new File(["title\nA\n"], "first.csv"));
    const jsonImport = workbench.actions.importFile(new File(["second"], "second.json"));
    await Promise.all([csvImport, jsonImport]);
    expect(workbench.state).toMatchObject({ insert: { importFileName: "second.json", insertPayload: "second" } });
  });
});

describe("submitInsert: a batch larger than the batch size", () => {
  type Sent = { class: string; id: string; properties: { title: string } }[];
  const sentObjects = (body: string | undefined) => (JSON.parse(body!) as { objects: Sent }).objects;
  const rows = (count: number) => JSON.stringify(Array.from({ length: count }, (_, index) => ({ title: "t" + (index + 1) })));
  const answerAll = () => (request: { body: string | undefined }) => batchAnswer(sentObjects(request.body).length);

  it("sends consecutive chunks in payload order, every object with an id that the editor keeps", async () => {
    const workbench = bench("batch", rows(105), Array.from({ length: 3 }, answerAll), { insert: { insertBatchSize: 50 } });
    await workbench.actions.submitInsert();
    const sent = workbench.requests.map((request) => sentObjects(request.body));
    expect(sent.map((chunk) => chunk.length)).toStrictEqual([50, 50, 5]);
    expect(sent.flat().map((object) => object.properties.title)).toStrictEqual(Array.from({ length: 105 }, (_, i) => "t" + (i + 1)));
    expect(new Set(sent.flat().map((object) => object.id)).size).toBe(105);
    expect(JSON.parse(workbench.state.insert.insertPayload)).toStrictEqual(sent.flat());
    expect(workbench.state).toMatchObject({
      insert: {
        insertResult: { success: 105, failed: 0, errors: [] },
        insertReport: { idsAdded: 105, cancelled: false },
        insertProgress: null,
        insertSubmitting: false,
      },
    });
  });

  it("sends the same ids again for the same text", async () => {
    const workbench = bench("batch", rows(3), Array.from({ length: 4 }, answerAll), { insert: { insertBatchSize: 2 } });
    await workbench.actions.submitInsert();
    expect(workbench.state.insert.insertReport?.idsAdded).toBe(3);
    await workbench.actions.submitInsert();
    const [first, second] = [workbench.requests.slice(0, 2), workbench.requests.slice(2)].map((run) =>
      run.flatMap((request) => sentObjects(request.body).map((object) => object.id)),
    );
    expect(second).toStrictEqual(first);
    expect(workbench.state.insert.insertReport?.idsAdded).toBe(0);
  });

  it("keeps the objects form and the tenant in the editor, and an object's own id", async () => {
    const payload = '{"objects":[{"class":"A","id":"mine","properties":{}},{"class":"A","properties":{}}]}';
    const workbench = bench("batch", payload, [answerAll(), answerAll()], { insert: { insertBatchSize: 1 } });
    await workbench.actions.submitInsert();
    const editor = JSON.parse(workbench.state.insert.insertPayload) as { objects: { id: string }[] };
    expect(editor.objects[0]).toStrictEqual({ class: "A", id: "mine", properties: {} });
    expect(editor.objects[1].id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("sends a payload that fits one batch as before, without ids", async () => {
    const workbench = bench("batch", rows(50), [answerAll()], { insert: { insertBatchSize: 50 } });
    await workbench.actions.submitInsert();
    expect(workbench.requests).toHaveLength(1);
    expect(sentObjects(workbench.requests[0].body).some((object) => "id" in object)).toBe(false);
    expect(workbench.state.insert.insertPayload).toBe(rows(50));
    expect(workbench.state.insert.insertReport).toBeNull();
  });

  it("shows the progress and stops after the request in flight on Cancel", async () => {
    let release!: (response: Response) => void;
    const pending = new Promise<Response>((resolve) => (release = resolve));
    const workbench = bench("batch", rows(5), [answerAll(), () => pending], { insert: { insertBatchSize: 2 } });
    const running = workbench.actions.submitInsert();
    await vi.waitFor(() => expect(workbench.requests).toHaveLength(2));
    expect(workbench.state).toMatchObject({ insert: { insertProgress: { done: 2, total: 5 }, insertSubmitting: true } });
    workbench.actions.cancelInsert();
    release(batchAnswer(2));
    await running;
    expect(workbench.requests).toHaveLength(2);
    expect(workbench.state).toMatchObject({
      insert: { insertResult: { success: 4, failed: 0 }, insertReport: { cancelled: true, done: 4, total: 5 }, insertProgress: null, insertSubmitting: false },
    });
  });

  // A text of a few steps: it is read and written back in turns of the page, in which the user can type.
  const largeRows = (count: number) => JSON.stringify(Array.from({ length: count }, (_, index) => ({ title: "t" + index, body: "x".repeat(STEP_CHARS / 100) })));

  it("sends a text read in steps as it sends a small one, ids written back", async () => {
    const workbench = bench("batch", largeRows(300), Array.from({ length: 3 }, answerAll), { insert: { insertBatchSize: 100 } });
    await workbench.actions.submitInsert();
    const sent = workbench.requests.map((request) => sentObjects(request.body));
    expect(sent.map((chunk) => chunk.length)).toStrictEqual([100, 100, 100]);
    expect(sent.flat().map((object) => object.properties.title)).toStrictEqual(Array.from({ length: 300 }, (_, i) => "t" + i));
    expect(JSON.parse(workbench.state.insert.insertPayload)).toStrictEqual(sent.flat());
    expect(workbench.state.insert.insertResult).toStrictEqual({ success: 300, failed: 0, errors: [] });
  });

  it("sends nothing and keeps what was typed when the editor changes before a large text is sent", async () => {
    const workbench = bench("batch", largeRows(300), [], { insert: { insertBatchSize: 100 } });
    const running = workbench.actions.submitInsert();
    workbench.set.insert.setInsertPayload("typed meanwhile");
    await running;
    expect(workbench.requests).toHaveLength(0);
    expect(workbench.state).toMatchObject({
      insert: {
        insertPayload: "typed meanwhile",
        insertError: EDITOR_CHANGED,
        insertResult: null,
        insertReport: null,
        insertProgress: null,
        insertSubmitting: false,
      },
    });
  });

  it("puts only the failed objects, with their ids, back in the editor", async () => {
    const mixed = () => jsonResponse([{ result: { status: "SUCCESS" } }, { result: { errors: { error: [{ message: "bad" }] } } }]);
    const workbench = bench("batch", rows(4), [mixed, mixed], { insert: { insertBatchSize: 2 } });
    await workbench.actions.submitInsert();
    const sent = workbench.requests.flatMap((request) => sentObjects(request.body));
    expect(workbench.state.insert.insertReport?.failures).toStrictEqual([
      { position: 2, message: "bad" },
      { position: 4, message: "bad" },
    ]);
    await workbench.actions.retryFailedObjects();
    expect(JSON.parse(workbench.state.insert.insertPayload)).toStrictEqual([sent[1], sent[3]]);
  });
});

describe("submitInsert: retries of a chunk", () => {
  afterEach(() => vi.useRealTimers());
  const unavailable = () => new Response(null, { status: 503, statusText: "Service Unavailable" });
  const ok2 = () => batchAnswer(2);

  async function run(answers: Answer[], payload = '[{"t":1},{"t":2},{"t":3},{"t":4}]') {
    vi.useFakeTimers();
    const workbench = bench("batch", payload, answers, { insert: { insertBatchSize: 2 } });
    const running = workbench.actions.submitInsert();
    await vi.runAllTimersAsync();
    await running;
    return workbench;
  }

  it("tries a chunk again after failures of its request, with the same ids", async () => {
    const workbench = await run([unavailable(), new TypeError("Failed to fetch"), ok2(), ok2()]);
    expect(workbench.requests).toHaveLength(4);
    expect(workbench.requests[2].body).toBe(workbench.requests[0].body);
    expect(workbench.state.insert.insertResult).toStrictEqual({ success: 4, failed: 0, errors: [] });
  });

  it("counts a chunk that fails four times as failed with the last message, and goes on", async () => {
    const tooMany = new Response(null, { status: 429, statusText: "Too Many Requests", headers: { "Retry-After": "1" } });
    const workbench = await run([unavailable(), unavailable(), unavailable(), tooMany, ok2()]);
    expect(workbench.requests).toHaveLength(5);
    expect(workbench.state.insert.insertResult).toStrictEqual({ success: 2, failed: 2, errors: ["Weaviate returned 429 Too Many Requests"] });
    expect(workbench.state.insert.insertReport?.failures.map((failure) => failure.position)).toStrictEqual([1, 2]);
  });

  it("does not try again after a refusal other than 429", async () => {
    const refused = new Response(null, { status: 422, statusText: "Unprocessable Entity" });
    const workbench = await run([refused, ok2()]);
    expect(workbench.requests).toHaveLength(2);
    expect(workbench.state.insert.insertResult).toMatchObject({ success: 2, failed: 2 });
  });

  it("ends a wait before a retry at once on Cancel, sending nothing more", async () => {
    vi.useFakeTimers();
    const workbench = bench("batch", '[{"t":1},{"t":2},{"t":3}]', [unavailable()], { insert: { insertBatchSize: 2 } });
    const running = workbench.actions.submitInsert();
    // Well into the wait of a second: no timer runs, so only Cancel can end it.
    for (let turn = 0; turn < 100; turn++) await Promise.resolve();
    workbench.actions.cancelInsert();
    await running;
    expect(workbench.requests).toHaveLength(1);
    expect(workbench.state.insert.insertReport).toMatchObject({ cancelled: true, done: 0, total: 3 });
  });
});
