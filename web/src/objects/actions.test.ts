import { describe, expect, it, vi } from "vitest";
import type { ObjectRecord } from "../types";
import { createTestWorkbench, jsonResponse, type Answer, withAreas, type AreaValues } from "../actions/testing";

const SCHEMA = {
  classes: [
    {
      class: "Article",
      vectorizer: "text2vec-openai",
      properties: [
        { name: "title", dataType: ["text"] },
        { name: "author", dataType: ["Person"] },
        { name: "tags", dataType: ["text[]"] },
      ],
    },
    { class: "Note", vectorizer: "none", properties: [{ name: "body", dataType: ["text"] }] },
  ],
};
const CLUSTER = "abc123.c0.europe-west3.gcp.weaviate.cloud";
const A = "aaaaaaaa-0000-4000-8000-000000000001";
const B = "bbbbbbbb-0000-4000-8000-000000000002";
const LISTED: ObjectRecord[] = [
  { id: A, class: "Article", properties: { title: "Old", body: "Text" } },
  { id: B, class: "Article", properties: { title: "Other" } },
];

const noContent = () => new Response(null, { status: 204, statusText: "No Content" });
const status = (code: number, text: string) => new Response("secret body", { status: code, statusText: text });

function bench(initial: AreaValues, answers: Answer[] = [], options: { cluster?: boolean } = {}) {
  const connection: AreaValues = options.cluster
    ? { connection: { connectionType: "cluster", apiKey: "k1", endpointInput: CLUSTER } }
    : { connection: { endpointInput: "http://127.0.0.1:9" } };
  return createTestWorkbench(withAreas(withAreas({ schema: { schema: SCHEMA, selectedClassName: "Article" } }, connection), initial), answers);
}

// Failures every request can meet, with the text each action shows for them.
const FAILURES: [string, () => Answer, string | null][] = [
  ["a status outside 200-299", () => status(503, "Service Unavailable"), "Weaviate returned 503 Service Unavailable"],
  ["an empty status text", () => status(500, ""), "Weaviate returned 500 "],
  ["a failed request", () => new TypeError("Failed to fetch"), "Failed to fetch"],
  ["a refusal that is not an error object", () => ({ reject: "Command native_http_fetch not found" }), null],
];

describe("loadObjects", () => {
  it("lists the current class with the limit and the auth headers, and no body", async () => {
    const w = bench({ objects: { resultLimit: 100 } }, [jsonResponse({ objects: LISTED, deprecations: [] })], { cluster: true });
    await w.actions.loadObjects();
    expect(w.requests[0]).toStrictEqual({
      url: `https://${CLUSTER}/v1/objects?class=Article&limit=100`,
      method: "GET",
      headers: { Authorization: "Bearer k1", "X-Weaviate-Api-Key": "k1" },
      body: undefined,
    });
    expect(w.state).toMatchObject({ objects: { objects: LISTED, objectsClass: "Article", objectsLoading: false, objectsError: "" } });
  });

  it("lists the current class, percent-encoded, and reads a page without objects as none", async () => {
    const w = bench({
      schema: { schema: { classes: [{ class: "My Class" }] }, selectedClassName: "My Class" },
      objects: { objects: LISTED, objectsError: "old" },
    }, [
      jsonResponse({ deprecations: [] }),
    ]);
    await w.actions.loadObjects();
    expect(w.requests[0].url).toBe("http://127.0.0.1:9/v1/objects?class=My%20Class&limit=10");
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: "", objectsLoading: false } });
  });

  it("keeps the old cards on screen while the answer is on its way", async () => {
    let seen: AreaValues = {};
    const w = bench({ objects: { objects: LISTED, objectsError: "old" } }, [
      () => {
        seen = { objects: { objects: w.state.objects.objects, objectsLoading: w.state.objects.objectsLoading, objectsError: w.state.objects.objectsError } };
        return jsonResponse({ objects: [] });
      },
    ]);
    await w.actions.loadObjects();
    expect(seen).toStrictEqual({ objects: { objects: LISTED, objectsLoading: true, objectsError: "" } });
  });

  it("empties the list and sends nothing when there is no class", async () => {
    const w = createTestWorkbench({ objects: { objects: LISTED } });
    await w.actions.loadObjects();
    expect(w.requests).toHaveLength(0);
    expect(w.state.objects.objects).toStrictEqual([]);
  });

  it.each([
    ...FAILURES.map(([what, answer, message]) => [what, answer, message ?? "Unable to load objects"] as const),
    ["a body that is not JSON", () => new Response("<html>", { status: 200 }), expect.stringMatching(/JSON/)] as const,
  ])("on %s: empties the list and shows the message", async (_, answer, message) => {
    const w = bench({ objects: { objects: LISTED } }, [answer()]);
    await w.actions.loadObjects();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: message, objectsLoading: false } });
  });
});

describe("runSearch", () => {
  const RESULTS = [{ title: "Robots", tags: [], _additional: { id: A, distance: 0.1 } }];

  it("in browse mode lists the current class instead", async () => {
    const w = bench({ objects: { searchMode: "browse", searchText: "ignored" } }, [jsonResponse({ objects: LISTED })]);
    await w.actions.runSearch();
    expect(w.requests.map((r) => r.method + " " + r.url)).toStrictEqual([
      "GET http://127.0.0.1:9/v1/objects?class=Article&limit=10",
      "POST http://127.0.0.1:9/v1/graphql",
    ]);
    expect(w.state.objects.objects).toStrictEqual(LISTED);
  });

  it("posts the Get query as compact JSON, with the content type before the auth headers", async () => {
    const w = bench({ objects: { searchMode: "keyword", searchText: 'say "hi"', resultLimit: 25 } }, [
      jsonResponse({ data: { Get: { Article: RESULTS } } }),
    ], { cluster: true });
    await w.actions.runSearch();
    const [request] = w.requests;
    expect(request.url).toBe(`https://${CLUSTER}/v1/graphql`);
    expect(request.method).toBe("POST");
    expect(Object.entries(request.headers)).toStrictEqual([
      ["Content-Type", "application/json"],
      ["Authorization", "Bearer k1"],
      ["X-Weaviate-Api-Key", "k1"],
    ]);
    const query = [
      "{",
      "  Get {",
      '    Article(bm25: {query: "say \\"hi\\""}, limit: 25) {',
      "      title",
      "      tags",
      "      _additional { id distance }",
      "    }",
      "  }",
      "}",
    ].join("\n");
    expect(request.body).toBe(JSON.stringify({ query }));
    // The results carry no class: the searched one is kept beside them.
    expect(w.state).toMatchObject({ objects: { objects: RESULTS, objectsClass: "Article", objectsLoading: false, objectsError: "" } });
  });

  it("empties the list at once while a search is on its way", async () => {
    let during: readonly ObjectRecord[] | undefined;
    const w = bench({ objects: { searchMode: "semantic", searchText: "x", objects: LISTED, objectsError: "old" } }, [
      () => {
        during = w.state.objects.objects;
        return jsonResponse({ data: { Get: { Article: [] } } });
      },
    ]);
    await w.actions.runSearch();
    expect(during).toStrictEqual([]);
    expect(w.state.objects.objectsError).toBe("");
  });

  it("searches with a text of blanks as it is", async () => {
    const w = bench({ objects: { searchMode: "hybrid", searchText: "   " } }, [jsonResponse({ data: { Get: { Article: [] } } })]);
    await w.actions.runSearch();
    expect(JSON.parse(w.requests[0].body!).query).toContain('hybrid: {query: "   ", alpha: 0.5}');
  });

  it("shows the errors member as compact JSON and no results", async () => {
    const errors = [{ locations: [{ column: 7, line: 1 }], message: 'Unknown argument "nearText"', path: null }];
    const w = bench({ objects: { searchMode: "semantic", searchText: "x", objects: LISTED } }, [jsonResponse({ errors })]);
    await w.actions.runSearch();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: JSON.stringify(errors), objectsLoading: false } });
  });

  it("reads an answer without a list for the class as no results", async () => {
    const w = bench({ objects: { searchMode: "keyword", searchText: "x" } }, [jsonResponse({ data: { Get: {} } })]);
    await w.actions.runSearch();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: "", objectsLoading: false } });
  });

  it.each(FAILURES.map(([what, answer, message]) => [what, answer, message ?? "Search failed"] as const))(
    "on %s: shows the message and no results",
    async (_, answer, message) => {
      const w = bench({ objects: { searchMode: "keyword", searchText: "x", objects: LISTED } }, [answer()]);
      await w.actions.runSearch();
      expect(w.state).toMatchObject({ objects: { objects: [], objectsError: message, objectsLoading: false } });
    },
  );

  it("does nothing without a current class", async () => {
    const w = createTestWorkbench({ objects: { searchMode: "keyword", searchText: "x", objects: LISTED } });
    await w.actions.runSearch();
    expect(w.requests).toHaveLength(0);
    expect(w.state.objects.objects).toBe(LISTED);
  });
});

describe("card states", () => {
  it("Edit opens the editor with the properties and ends a pending delete; Delete ends the edit", () => {
    const w = bench({ objects: { objects: LISTED, pendingDeleteId: B, editError: "old" } });
    w.actions.startEdit(LISTED[0], A);
    expect(w.state).toMatchObject({
      objects: { editingObjectId: A, editPayload: '{\n  "title": "Old",\n  "body": "Text"\n}', editError: "", pendingDeleteId: null },
    });
    w.actions.askDelete(B);
    expect(w.state).toMatchObject({ objects: { pendingDeleteId: B, editingObjectId: null } });
    expect(w.requests).toHaveLength(0);
  });

  it("Cancel of an edit clears the editor; Cancel of a delete clears the confirmation", () => {
    const w = bench({ objects: { editingObjectId: A, editPayload: "{}", editError: "bad", pendingDeleteId: null } });
    w.actions.cancelEdit();
    expect(w.state).toMatchObject({ objects: { editingObjectId: null, editPayload: "", editError: "" } });
    w.actions.askDelete(A);
    w.actions.cancelDelete();
    expect(w.state.objects.pendingDeleteId).toBeNull();
    expect(w.requests).toHaveLength(0);
  });

  it("Clear empties the list, its error and its pages", () => {
    const w = bench({ objects: { objects: LISTED, objectsError: "Delete failed", pageCursors: ["", A] } });
    w.actions.clearObjects();
    expect(w.state).toMatchObject({ objects: { objects: [], objectsError: "", pageCursors: [] } });
  });
});

describe("saveObjectEdit", () => {
  const editing = (payload: string): AreaValues => ({ objects: { objects: LISTED, editingObjectId: A, editPayload: payload } });

  it("patches the object under its class, then shows it as the server now holds it", async () => {
    const stored = { ...LISTED[0], properties: { title: "New", body: "Text" }, lastUpdateTimeUnix: 1700000000001 };
    const w = bench(editing('{ "title": "New" }'), [noContent(), jsonResponse(stored)], { cluster: true });
    await w.actions.saveObjectEdit(A, "Article");
    const auth = { Authorization: "Bearer k1", "X-Weaviate-Api-Key": "k1" };
    expect(w.requests).toStrictEqual([
      {
        url: `https://${CLUSTER}/v1/objects/Article/${A}`,
        method: "PATCH",
        headers: { "Content-Type": "application/json", ...auth },
        body: '{"properties":{"title":"New"}}',
      },
      { url: `https://${CLUSTER}/v1/objects/Article/${A}`, method: "GET", headers: auth, body: undefined },
    ]);
    expect(w.state.objects.objects).toStrictEqual([stored, LISTED[1]]);
    expect(w.state).toMatchObject({ objects: { editingObjectId: null, editPayload: "", editError: "", savingEdit: false } });
  });

  it("merges the sent members into the local copy when the object cannot be read again", async () => {
    const w = bench(editing('{ "title": "New" }'), [noContent(), new Response(null, { status: 500 })]);
    await w.actions.saveObjectEdit(A, "Article");
    expect(w.state.objects.objects).toStrictEqual([{ ...LISTED[0], properties: { title: "New", body: "Text" } }, LISTED[1]]);
    expect(w.state.objects.editError).toBe("");
  });

  it("percent-encodes class and id in the path", async () => {
    const w = bench(editing("{}"), [noContent()]);
    await w.actions.saveObjectEdit("id/1", "My Class");
    expect(w.requests[0].url).toBe("http://127.0.0.1:9/v1/objects/My%20Class/id%2F1");
  });

  it("sends nothing for text that is not JSON and shows the parser's message", async () => {
    const w = bench(editing('{ "title": '));
    await w.actions.saveObjectEdit(A, "Article");
    expect(w.requests).toHaveLength(0);
    let parserMessage = "";
    try {
      JSON.parse('{ "title": ');
    } catch (error) {
      parserMessage = (error as Error).message;
    }
    expect(w.state).toMatchObject({ objects: { editError: parserMessage, editingObjectId: A, editPayload: '{ "title": ', savingEdit: false } });
    expect(w.state.objects.objects).toBe(LISTED);
  });

  it.each(FAILURES.map(([what, answer, message]) => [what, answer, message ?? "Update failed"] as const))(
    "on %s: stays in the editor with the message and leaves the list as it was",
    async (_, answer, message) => {
      const w = bench(editing('{"title":"New"}'), [answer()]);
      await w.actions.saveObjectEdit(A, "Article");
      expect(w.state).toMatchObject({ objects: { editError: message, editingObjectId: A, editPayload: '{"title":"New"}', savingEdit: false } });
      expect(w.state.objects.objects).toBe(LISTED);
    },
  );

  it("after a Cancel during the save, still merges on success but leaves another card's editor alone", async () => {
    const w = bench(editing('{"title":"New"}'), [
      () => {
        w.actions.cancelEdit();
        w.actions.startEdit(LISTED[1], B);
        w.set.objects.setEditPayload('{"title":"typing"}');
        return noContent();
      },
    ]);
    await w.actions.saveObjectEdit(A, "Article");
    expect(w.state.objects.objects[0].properties).toStrictEqual({ title: "New", body: "Text" });
    expect(w.state).toMatchObject({ objects: { editingObjectId: B, editPayload: '{"title":"typing"}', editError: "", savingEdit: false } });
  });

  it("after a Cancel during a save that fails, puts no message on another card", async () => {
    const w = bench(editing('{"title":"New"}'), [
      () => {
        w.actions.cancelEdit();
        w.actions.startEdit(LISTED[1], B);
        return status(422, "Unprocessable Entity");
      },
    ]);
    await w.actions.saveObjectEdit(A, "Article");
    expect(w.state).toMatchObject({ objects: { editingObjectId: B, editError: "", savingEdit: false } });
  });
});

describe("a GraphQL search result", () => {
  const RESULTS: ObjectRecord[] = [
    { title: "Robots", tags: ["ai"], _additional: { id: A, distance: 0.1 } },
    { title: "Other", tags: [], _additional: { id: B, distance: 0.2 } },
  ];

  it("is edited with the members the search returned and saved with the merge laid over them", async () => {
    const stored = { class: "Article", id: A, properties: { title: "Robots, revised", tags: ["ai"] } };
    const w = bench({ schema: { selectedClassName: "Note" }, objects: { objects: RESULTS, objectsClass: "Article" } }, [noContent(), jsonResponse(stored)]);
    w.actions.startEdit(RESULTS[0], A);
    expect(w.state.objects.editPayload).toBe('{\n  "title": "Robots",\n  "tags": [\n    "ai"\n  ]\n}');
    w.set.objects.setEditPayload('{"title": "Robots, revised"}');
    await w.actions.saveObjectEdit(A, "Article");
    expect(w.requests.map((r) => [r.method, r.url, r.body])).toStrictEqual([
      ["PATCH", `http://127.0.0.1:9/v1/objects/Article/${A}`, '{"properties":{"title":"Robots, revised"}}'],
      ["GET", `http://127.0.0.1:9/v1/objects/Article/${A}`, undefined],
    ]);
    expect(w.state.objects.objects).toStrictEqual([{ ...RESULTS[0], title: "Robots, revised" }, RESULTS[1]]);
    expect(w.state.objects.editingObjectId).toBeNull();
  });

  it("counts the search's hits, not the class's objects of an earlier listing", async () => {
    const hits = { data: { Get: { Article: [{ title: "a", _additional: { id: A } }, { title: "b", _additional: { id: B } }] } } };
    const w = bench({ objects: { objectCount: 12, pageCursors: [""], searchMode: "keyword", searchText: "robot" } }, [jsonResponse(hits)]);
    await w.actions.runSearch();
    expect(w.state.objects).toMatchObject({ objectCount: null, searchHits: 2 });
  });

  it("is deleted by its _additional id and leaves the list", async () => {
    const w = bench({ objects: { objects: RESULTS, objectsClass: "Article", pendingDeleteId: B } }, [noContent()]);
    await w.actions.deleteObject(B, "Article");
    expect(w.requests.map((r) => r.method + " " + r.url)).toStrictEqual([`DELETE http://127.0.0.1:9/v1/objects/Article/${B}`]);
    expect(w.state).toMatchObject({ objects: { objects: [RESULTS[0]], pendingDeleteId: null } });
  });
});

describe("deleteObject", () => {
  it("deletes without a body or content type and drops the object from the list", async () => {
    const w = bench({ objects: { objects: LISTED, pendingDeleteId: A, objectsError: "earlier failure" } }, [noContent()], { cluster: true });
    await w.actions.deleteObject(A, "Article");
    expect(w.requests).toStrictEqual([
      {
        url: `https://${CLUSTER}/v1/objects/Article/${A}`,
        method: "DELETE",
        headers: { Authorization: "Bearer k1", "X-Weaviate-Api-Key": "k1" },
        body: undefined,
      },
    ]);
    // A later success does not clear an earlier failure's message.
    expect(w.state).toMatchObject({ objects: { objects: [LISTED[1]], pendingDeleteId: null, deleting: false, objectsError: "earlier failure" } });
  });

  it("asks the count of the listed class again, and only of that class", async () => {
    const counted = jsonResponse({ data: { Aggregate: { Article: [{ meta: { count: 11 } }] } } });
    const w = bench({ objects: { objects: LISTED, objectCount: 12, pageCursors: [""] } }, [noContent(), counted, noContent()]);
    await w.actions.deleteObject(A, "Article");
    await vi.waitFor(() => expect(w.state.objects.objectCount).toBe(11));
    expect(w.requests.map((r) => r.method + " " + new URL(r.url).pathname)).toStrictEqual(["DELETE /v1/objects/Article/" + A, "POST /v1/graphql"]);
    // A search result of another class: no count of this one to ask again.
    await w.actions.deleteObject(B, "Note");
    expect(w.requests).toHaveLength(3);
  });

  it("keeps the error line while the delete is on its way", async () => {
    let during = "";
    const w = bench({ objects: { objects: LISTED, pendingDeleteId: A, objectsError: "earlier" } }, [
      () => {
        during = w.state.objects.objectsError;
        expect(w.state.objects.deleting).toBe(true);
        return noContent();
      },
    ]);
    await w.actions.deleteObject(A, "Article");
    expect(during).toBe("earlier");
  });

  it.each(FAILURES.map(([what, answer, message]) => [what, answer, message ?? "Delete failed"] as const))(
    "on %s: stays in confirm state with the message above the list",
    async (_, answer, message) => {
      const w = bench({ objects: { objects: LISTED, pendingDeleteId: A } }, [answer()]);
      await w.actions.deleteObject(A, "Article");
      expect(w.state).toMatchObject({ objects: { objectsError: message, pendingDeleteId: A, deleting: false } });
      expect(w.state.objects.objects).toBe(LISTED);
    },
  );

  it("after a Cancel during the delete, still drops the object but keeps another card's confirmation", async () => {
    const w = bench({ objects: { objects: LISTED, pendingDeleteId: A } }, [
      () => {
        w.actions.cancelDelete();
        w.actions.askDelete(B);
        return noContent();
      },
    ]);
    await w.actions.deleteObject(A, "Article");
    expect(w.state).toMatchObject({ objects: { objects: [LISTED[1]], pendingDeleteId: B, deleting: false } });
  });
});

describe("the objects tab", () => {
  it("lists through REST on every click, also in a search mode", async () => {
    const count = (n: number) => jsonResponse({ data: { Aggregate: { Article: [{ meta: { count: n } }] } } });
    const w = bench({ navigation: { activeTab: "objects" }, objects: { searchMode: "keyword", searchText: "x" } }, [
      jsonResponse({ objects: LISTED }),
      count(2),
      jsonResponse({ objects: [] }),
      count(0),
    ]);
    w.actions.selectTab("objects");
    expect(w.state.objects.objectsLoading).toBe(true);
    await vi.waitFor(() => expect(w.state.objects.objectCount).toBe(2));
    expect(w.requests.map((r) => r.method + " " + r.url)).toStrictEqual([
      "GET http://127.0.0.1:9/v1/objects?class=Article&limit=10",
      "POST http://127.0.0.1:9/v1/graphql",
    ]);
    expect(w.state.objects.objects).toStrictEqual(LISTED);
    w.actions.selectTab("objects");
    expect(w.requests.filter((r) => r.method === "GET")).toHaveLength(2);
  });
});

describe("answers that arrive after the view moved on", () => {
  const held = () => {
    let release: (response: Response) => void = () => {};
    const answer: Answer = () => new Promise<Response>((resolve) => (release = resolve));
    return { answer, release: (response: Response) => release(response) };
  };
  const count = (n: number) => jsonResponse({ data: { Aggregate: { Article: [{ meta: { count: n } }] } } });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it.each([
    ["a listing", {}, jsonResponse({ objects: LISTED })],
    ["a listing that fails", {}, status(503, "Service Unavailable")],
    ["a search", { objects: { searchMode: "keyword", searchText: "x" } }, jsonResponse({ data: { Get: { Article: [{ title: "Old" }] } } })],
  ] as const)("%s for a class left meanwhile leaves the list and the pager alone", async (_, initial, response) => {
    const { answer, release } = held();
    const w = bench(initial, [answer]);
    const running = w.actions.runSearch();
    w.actions.chooseClass("Note");
    release(response);
    await running;
    expect(w.state).toMatchObject({ objects: { objects: [], objectsClass: "", pageCursors: [], objectsError: "", objectsLoading: false } });
  });

  it("a listing answered after Clear is not shown; Clear ends the loading", async () => {
    const { answer, release } = held();
    const w = bench({ objects: { objects: LISTED, objectsClass: "Article" } }, [answer]);
    const running = w.actions.loadObjects();
    w.actions.clearObjects();
    expect(w.state.objects.objectsLoading).toBe(false);
    release(jsonResponse({ objects: LISTED }));
    await running;
    expect(w.state).toMatchObject({ objects: { objects: [], pageCursors: [], objectsLoading: false } });
  });

  it("of two searches in flight only the later one's answer is shown, and it ends the loading", async () => {
    const first = held();
    const second = held();
    const w = bench({ objects: { searchMode: "keyword", searchText: "x" } }, [first.answer, second.answer]);
    const results = (title: string) => jsonResponse({ data: { Get: { Article: [{ title }] } } });
    const earlier = w.actions.runSearch();
    const later = w.actions.runSearch();
    first.release(results("earlier"));
    await earlier;
    expect(w.state).toMatchObject({ objects: { objects: [], objectsLoading: true } });
    second.release(results("later"));
    await later;
    expect(w.state).toMatchObject({ objects: { objects: [{ title: "later" }], objectsLoading: false } });
  });

  it("shows the count of the latest listing only", async () => {
    const first = held();
    const w = bench({}, [jsonResponse({ objects: LISTED }), first.answer, jsonResponse({ objects: [LISTED[0]] }), count(1)]);
    await w.actions.loadObjects();
    await w.actions.loadObjects();
    await settle();
    first.release(count(2));
    await settle();
    expect(w.state.objects.objectCount).toBe(1);
  });

  it("a class chosen in the rail drops the class before's objects, pages, count and error at once", () => {
    const w = bench({ objects: { objects: LISTED, objectsClass: "Article", pageCursors: ["", "10"], pageHasNext: true, objectCount: 12, objectsError: "Delete failed" } });
    w.actions.chooseClass("Note");
    expect(w.state).toMatchObject({ objects: { objects: [], pageCursors: [], objectCount: null, objectsError: "" } });
  });
});
