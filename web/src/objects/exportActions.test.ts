// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ObjectRecord } from "../types";
import { createTestWorkbench, jsonResponse, type Answer, withAreas, type AreaValues } from "../actions/testing";

const SCHEMA = {
  classes: [
    { class: "Article", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }, { name: "n", dataType: ["int"] }] },
    { class: "Note", vectorizer: "none", properties: [{ name: "body", dataType: ["text"] }] },
    { class: "Ticket", multiTenancyConfig: { enabled: true }, properties: [{ name: "title", dataType: ["text"] }] },
  ],
};
const BASE = "http://127.0.0.1:9";

const idOf = (n: number) => "00000000-0000-4000-8000-" + n.toString(16).padStart(12, "0");
const record = (n: number, cls = "Article"): ObjectRecord => ({ class: cls, id: idOf(n), properties: { title: "t" + n, n } });
const page = (from: number, count: number) => jsonResponse({ objects: Array.from({ length: count }, (_, i) => record(from + i)) });
const count = (n: number) => jsonResponse({ data: { Aggregate: { Article: [{ meta: { count: n } }] } } });

// What the page handed to the save flow: the download's name and the file behind its address.
interface Saved {
  name: string;
  file: Blob;
}
let saved: Saved[];
let files: Map<string, Blob>;

beforeEach(() => {
  saved = [];
  files = new Map();
  vi.spyOn(URL, "createObjectURL").mockImplementation((file) => {
    const url = "blob:test/" + files.size;
    files.set(url, file as Blob);
    return url;
  });
  vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
  document.addEventListener("click", onClick);
});

afterEach(() => {
  document.removeEventListener("click", onClick);
  vi.restoreAllMocks();
});

function onClick(event: Event): void {
  const link = event.target as HTMLAnchorElement;
  event.preventDefault();
  saved.push({ name: link.download, file: files.get(link.href)! });
}

function bench(initial: AreaValues, answers: Answer[]) {
  const w = createTestWorkbench(withAreas({ connection: { endpointInput: BASE }, schema: { schema: SCHEMA, selectedClassName: "Article" } }, initial), answers);
  w.actions.openExport();
  return w;
}

describe("openExport", () => {
  it.each([
    ["objects shown", [record(1)], "page"],
    ["no objects shown", [], "all"],
  ] as const)("with %s chooses the %s", (_, objects, scope) => {
    const w = bench({ objects: { objects } }, []);
    expect(w.state.objects.exportChoices).toEqual({ format: "json", scope, vectors: false });
  });
});

describe("the receipt", () => {
  it("stays until the dialog is closed, and a new export or opening starts without it", async () => {
    const w = bench({}, [count(2), page(1, 2), count(2), page(1, 2)]);
    w.actions.chooseExport({ scope: "all", format: "csv" });
    await w.actions.runExport();
    expect(w.state.objects.exportSaved).toMatch(/^Saved 2 objects to Article-\d{4}-\d{2}-\d{2}\.csv\.$/);
    const running = w.actions.runExport();
    expect(w.state.objects.exportSaved).toBe("");
    await running;
    w.actions.closeExport();
    expect(w.state.objects).toMatchObject({ exportChoices: null, exportSaved: "" });
  });
});

describe("runExport of all objects", () => {
  it("counts, then walks the cursor in pages of 100 and saves one file", async () => {
    const w = bench({}, [count(250), page(1, 100), page(101, 100), page(201, 50)]);
    w.actions.chooseExport({ scope: "all", format: "jsonl" });
    await w.actions.runExport();
    expect(w.requests.map((request) => request.url)).toEqual([
      BASE + "/v1/graphql",
      BASE + "/v1/objects?class=Article&limit=100&after=",
      BASE + "/v1/objects?class=Article&limit=100&after=" + idOf(100),
      BASE + "/v1/objects?class=Article&limit=100&after=" + idOf(200),
    ]);
    expect(saved).toHaveLength(1);
    expect(saved[0].name).toMatch(/^Article-\d{4}-\d{2}-\d{2}\.jsonl$/);
    const lines = (await saved[0].file.text()).trimEnd().split("\n").map((line) => JSON.parse(line) as ObjectRecord);
    expect(lines.map((line) => line.id)).toEqual(Array.from({ length: 250 }, (_, i) => idOf(i + 1)));
    expect(w.state).toMatchObject({ objects: { exportChoices: { scope: "all" }, exportProgress: null, exportError: "", exportSaved: `Saved 250 objects to ${saved[0].name}.` } });
  });

  it("stops after a page of fewer than 100, and takes a full last page's empty follower as the end", async () => {
    const w = bench({}, [count(100), page(1, 100), jsonResponse({ objects: [] })]);
    w.actions.chooseExport({ scope: "all", format: "csv" });
    await w.actions.runExport();
    const text = await saved[0].file.text();
    expect(text.split("\r\n")).toHaveLength(102);
    expect(text.startsWith("id,title,n\r\n" + idOf(1) + ",t1,1\r\n")).toBe(true);
  });

  it("asks for vectors and the tenant on every page", async () => {
    const w = bench({ schema: { selectedClassName: "Ticket" }, tenants: { tenant: "acme" } }, [
      jsonResponse({ data: { Aggregate: { Ticket: [{ meta: { count: 1 } }] } } }),
      jsonResponse({ objects: [{ ...record(1, "Ticket"), vector: [1, 2] }] }),
    ]);
    w.actions.chooseExport({ scope: "all", vectors: true });
    await w.actions.runExport();
    expect(JSON.parse(w.requests[0].body!)).toEqual({ query: '{ Aggregate { Ticket(tenant: "acme") { meta { count } } } }' });
    expect(w.requests[1].url).toBe(BASE + "/v1/objects?class=Ticket&limit=100&tenant=acme&after=&include=vector");
    // The listing leaves out the tenant it was asked for; the exported record names it.
    expect(JSON.parse(await saved[0].file.text())).toEqual([{ ...record(1, "Ticket"), vector: [1, 2], tenant: "acme" }]);
  });

  it("shows the progress with the count while pages arrive", async () => {
    const seen: unknown[] = [];
    // The third page is asked for once the second has come, while the first is written.
    const w = bench({}, [
      count(250),
      page(1, 100),
      page(101, 100),
      () => {
        seen.push(w.state.objects.exportProgress);
        return page(201, 50);
      },
    ]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(seen).toEqual([{ done: 100, total: 250 }]);
  });

  it("draws the count once a second, not once a page", async () => {
    const seen: unknown[] = [];
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    const look = (response: Response) => () => {
      seen.push(w.state.objects.exportProgress);
      return response;
    };
    // A page is asked for while the one two before it is counted.
    const later = (response: Response) => () => {
      seen.push(w.state.objects.exportProgress);
      now = 1000;
      return response;
    };
    const w = bench({}, [count(450), page(1, 100), page(101, 100), look(page(201, 100)), later(page(301, 100)), look(page(401, 50))]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(seen).toEqual([{ done: 100, total: 450 }, { done: 100, total: 450 }, { done: 300, total: 450 }]);
    expect(w.state.objects.exportSaved).toMatch(/^Saved 450 objects to /);
  });

  it("goes on without a total when the count fails", async () => {
    const seen: unknown[] = [];
    const w = bench({}, [
      new TypeError("Failed to fetch"),
      () => {
        seen.push(w.state.objects.exportProgress);
        return page(1, 3);
      },
    ]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(seen).toEqual([{ done: 0, total: null }]);
    expect(saved).toHaveLength(1);
  });

  it.each([
    ["a status outside 200-299", () => new Response("x", { status: 500, statusText: "Internal Server Error" }), "Export failed: Weaviate returned 500 Internal Server Error"],
    ["a failed request", () => new TypeError("Failed to fetch"), "Export failed: Failed to fetch"],
    ["a refusal that is not an error object", () => ({ reject: "refused" }), "Export failed: Unable to read the objects"],
  ] as [string, () => Answer, string][])("a failed page (%s) ends it, saves nothing, keeps the dialog", async (_, failure, message) => {
    const w = bench({}, [count(300), page(1, 100), failure()]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(saved).toEqual([]);
    expect(w.state).toMatchObject({ objects: { exportError: message, exportProgress: null, exportChoices: { scope: "all" } } });
  });

  // A server that answers any page it likes would otherwise make the export run until Cancel.
  it.each([
    ["the same full page again (after unchanged)", () => [page(1, 100), page(1, 100)], 2],
    ["a page that goes back to ids already written", () => [page(1, 100), page(101, 100), page(150, 100)], 3],
    ["one id of the last page again", () => [page(1, 100), jsonResponse({ objects: [record(100), record(101)] })], 2],
  ] as [string, () => Answer[], number][])("stops on %s, saving nothing", async (_, pages, asked) => {
    const w = bench({}, [count(300), ...pages(), page(1, 100), page(1, 100)]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(saved).toEqual([]);
    expect(w.requests).toHaveLength(1 + asked);
    expect(w.state).toMatchObject({ objects: { exportError: "Export stopped: the server answered the same objects again.", exportProgress: null } });
  });

  it("Cancel closes the dialog at once; the page in flight is dropped, none follows, nothing is saved", async () => {
    let release!: () => void;
    const w = bench({}, [count(1000), () => new Promise<Response>((resolve) => (release = () => resolve(page(1, 100))))]);
    w.actions.chooseExport({ scope: "all" });
    const running = w.actions.runExport();
    await vi.waitFor(() => expect(w.requests).toHaveLength(2));
    w.actions.cancelExport();
    expect(w.state).toMatchObject({ objects: { exportChoices: null, exportProgress: null, exportError: "" } });
    release();
    await running;
    expect(w.requests).toHaveLength(2);
    expect(saved).toEqual([]);
    expect(w.state).toMatchObject({ objects: { exportChoices: null, exportProgress: null, exportError: "" } });
  });

  it("after Cancel, a failure of the page in flight shows nothing, and a new export runs meanwhile", async () => {
    let fail!: () => void;
    const w = bench({}, [
      count(1000),
      () => new Promise<Response>((_, reject) => (fail = () => reject(new TypeError("Failed to fetch")))),
      count(1),
      page(1, 1),
    ]);
    w.actions.chooseExport({ scope: "all" });
    const first = w.actions.runExport();
    await vi.waitFor(() => expect(w.requests).toHaveLength(2));
    w.actions.cancelExport();
    w.actions.openExport();
    w.actions.chooseExport({ scope: "all" });
    const second = w.actions.runExport();
    fail();
    await Promise.all([first, second]);
    expect(saved).toHaveLength(1);
    expect(w.state).toMatchObject({ objects: { exportChoices: { scope: "all" }, exportProgress: null, exportError: "", exportSaved: `Saved 1 object to ${saved[0].name}.` } });
  });

  it("runs one export at a time and keeps the dialog open while it runs", async () => {
    let release!: () => void;
    const w = bench({}, [count(1), () => new Promise<Response>((resolve) => (release = () => resolve(page(1, 1))))]);
    w.actions.chooseExport({ scope: "all" });
    const first = w.actions.runExport();
    await vi.waitFor(() => expect(w.requests).toHaveLength(2));
    await w.actions.runExport();
    w.actions.closeExport();
    expect(w.state.objects.exportChoices).not.toBeNull();
    release();
    await first;
    expect(w.requests).toHaveLength(2);
    expect(saved).toHaveLength(1);
  });
});

describe("runExport of all objects with filters", () => {
  const N3 = [{ key: 1, property: "n", operator: "GreaterThan" as const, value: "3" }];
  const hits = (from: number, length: number) =>
    jsonResponse({
      data: {
        Get: {
          Article: Array.from({ length }, (_, i) => ({
            title: "t" + (from + i),
            n: from + i,
            _additional: { id: idOf(from + i), creationTimeUnix: "1700000000000", lastUpdateTimeUnix: "1700000000000" },
          })),
        },
      },
    });

  it("counts and pages the filtered objects through Get with offsets, as REST records", async () => {
    const w = bench({ objects: { filterRows: N3 } }, [count(150), hits(4, 100), hits(104, 50)]);
    w.actions.chooseExport({ scope: "all", format: "jsonl" });
    await w.actions.runExport();
    const queries = w.requests.map((request) => (JSON.parse(request.body!) as { query: string }).query);
    expect(queries).toEqual([
      '{ Aggregate { Article(where: {path: ["n"], operator: GreaterThan, valueInt: 3}) { meta { count } } } }',
      '{ Get { Article(limit: 100, offset: 0, where: {path: ["n"], operator: GreaterThan, valueInt: 3}) { title n _additional { id creationTimeUnix lastUpdateTimeUnix } } } }',
      '{ Get { Article(limit: 100, offset: 100, where: {path: ["n"], operator: GreaterThan, valueInt: 3}) { title n _additional { id creationTimeUnix lastUpdateTimeUnix } } } }',
    ]);
    const lines = (await saved[0].file.text()).trimEnd().split("\n").map((line) => JSON.parse(line) as unknown);
    expect(lines).toHaveLength(150);
    expect(lines[0]).toEqual({ class: "Article", creationTimeUnix: 1700000000000, id: idOf(4), lastUpdateTimeUnix: 1700000000000, properties: { title: "t4", n: 4 } });
  });

  it("stops when an offset page repeats the page before, saving nothing", async () => {
    const w = bench({ objects: { filterRows: N3 } }, [count(1000), hits(4, 100), hits(104, 100), hits(104, 100), hits(204, 100)]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(saved).toEqual([]);
    expect(w.requests).toHaveLength(4);
    expect(w.state.objects.exportError).toBe("Export stopped: the server answered the same objects again.");
  });

  it("takes offset pages that merely overlap (objects added meanwhile)", async () => {
    const w = bench({ objects: { filterRows: N3 } }, [count(199), hits(4, 100), hits(103, 99)]);
    w.actions.chooseExport({ scope: "all", format: "jsonl" });
    await w.actions.runExport();
    expect((await saved[0].file.text()).trimEnd().split("\n")).toHaveLength(199);
  });

  it.each([
    ["the GraphQL errors of a page", "no such class", 'Export failed: [{"message":"no such class"}]'],
    [
      "the server's most for a filter, plainly",
      "query maximum results exceeded: the total limit ...",
      "Export failed: The server lists no more objects for a filter (QUERY_MAXIMUM_RESULTS). Narrow the filters, or export without them.",
    ],
  ])("ends with %s, saving nothing", async (_, message, shown) => {
    const w = bench({ objects: { filterRows: N3 } }, [count(150), jsonResponse({ errors: [{ message }] })]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(saved).toEqual([]);
    expect(w.state.objects.exportError).toBe(shown);
  });

  it("with an invalid filter value says why and never exports the whole class", async () => {
    const w = bench({ objects: { filterRows: [{ ...N3[0], value: "three" }] } }, []);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(w.requests).toEqual([]);
    expect(saved).toEqual([]);
    expect(w.state.objects.exportError).toMatch(/^Export failed: Filter value for n is not a valid int/);
  });
});

describe("runExport of the page", () => {
  it("saves the shown objects as they are, without a request", async () => {
    const w = bench({ objects: { objects: [record(1), record(2)] } }, []);
    w.actions.chooseExport({ format: "csv" });
    await w.actions.runExport();
    expect(w.requests).toEqual([]);
    expect(await saved[0].file.text()).toBe(`id,title,n\r\n${idOf(1)},t1,1\r\n${idOf(2)},t2,2\r\n`);
  });

  it("names and shapes the file after the class the cards were listed from", async () => {
    const note = { class: "Note", id: idOf(7), properties: { body: "b" } };
    const w = bench({ objects: { objects: [note], objectsClass: "Note" } }, []);
    w.actions.chooseExport({ format: "csv" });
    await w.actions.runExport();
    expect(saved[0].name).toMatch(/^Note-/);
    expect(await saved[0].file.text()).toBe(`id,body\r\n${idOf(7)},b\r\n`);
  });

  it("reads the hits of a search or a filtered listing again in full: a hit holds only what its query selected", async () => {
    const w = bench({ objects: { objects: [{ title: "t1", _additional: { id: idOf(1), distance: 0.2 } }] } }, [jsonResponse(record(1))]);
    w.actions.chooseExport({ format: "csv" });
    await w.actions.runExport();
    expect(w.requests.map((request) => request.method + " " + request.url)).toEqual([`GET ${BASE}/v1/objects/Article/${idOf(1)}`]);
    expect(await saved[0].file.text()).toBe(`id,title,n\r\n${idOf(1)},t1,1\r\n`);
  });

  it("with vectors reads each object again with its vectors", async () => {
    const w = bench({ objects: { objects: [record(1), record(2)] } }, [
      jsonResponse({ ...record(1), vector: [1] }),
      jsonResponse({ ...record(2), vector: [2] }),
    ]);
    w.actions.chooseExport({ vectors: true, format: "jsonl" });
    await w.actions.runExport();
    expect(w.requests.map((request) => request.url)).toEqual([
      `${BASE}/v1/objects/Article/${idOf(1)}?include=vector`,
      `${BASE}/v1/objects/Article/${idOf(2)}?include=vector`,
    ]);
    expect(await saved[0].file.text()).toBe(
      JSON.stringify({ ...record(1), vector: [1] }) + "\n" + JSON.stringify({ ...record(2), vector: [2] }) + "\n",
    );
  });
});

// The desktop window's host, as the page sees it: every command call recorded, answered by `answer`.
interface HostCall {
  command: string;
  args: Record<string, unknown>;
}
function installHost(answer: (call: HostCall) => unknown): HostCall[] {
  const calls: HostCall[] = [];
  (window as unknown as { __KORVANE_HOST__?: unknown }).__KORVANE_HOST__ = {
    invoke: async (command: string, args: Record<string, unknown>) => {
      const call = { command, args };
      calls.push(call);
      return answer(call);
    },
  };
  return calls;
}

describe("runExport in the desktop window", () => {
  afterEach(() => {
    delete (window as unknown as { __KORVANE_HOST__?: unknown }).__KORVANE_HOST__;
  });

  const chosen = { file: "f".repeat(32), name: "chosen.csv" };

  it("asks for the file first, then reads a page ahead while each is written, and no download", async () => {
    const order: string[] = [];
    const calls = installHost((call) => {
      order.push(call.command);
      return call.command === "export_file_choose" ? chosen : null;
    });
    const w = bench({}, [count(150), () => (order.push("page"), page(1, 100)), () => (order.push("page"), page(101, 50))]);
    w.actions.chooseExport({ scope: "all", format: "csv" });
    await w.actions.runExport();
    expect(order).toEqual(["export_file_choose", "export_file_write", "page", "page", "export_file_write", "export_file_write", "export_file_finish"]);
    expect(calls[0].args).toEqual({ name: expect.stringMatching(/^Article-\d{4}-\d{2}-\d{2}\.csv$/) });
    const writes = calls.filter((call) => call.command === "export_file_write");
    expect(writes.map((call) => call.args.piece)).toEqual([0, 1, 2]);
    expect(writes.every((call) => call.args.file === chosen.file)).toBe(true);
    const text = writes.map((call) => call.args.text).join("");
    expect(text.split("\r\n")).toHaveLength(152);
    expect(saved).toEqual([]);
    expect(w.state).toMatchObject({ objects: { exportError: "", exportSaved: "Saved 150 objects to chosen.csv." } });
  });

  it("reads the page after next while a piece is written, but never runs further ahead of the file", async () => {
    const waiting: (() => void)[] = [];
    installHost((call) => {
      if (call.command === "export_file_choose") return chosen;
      if (call.command !== "export_file_write" || call.args.piece === 0) return null;
      return new Promise<null>((resolve) => waiting.push(() => resolve(null)));
    });
    const w = bench({}, [count(500), page(1, 100), page(101, 100), page(201, 100), page(301, 100), page(401, 50)]);
    w.actions.chooseExport({ scope: "all" });
    const running = w.actions.runExport();
    // Page 1 is being written, page 2 waits for its piece and page 3 is read; page 4 waits too.
    await vi.waitFor(() => expect(w.requests).toHaveLength(4));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(w.requests).toHaveLength(4);
    for (let pages = 5; pages <= 6; pages++) {
      await vi.waitFor(() => expect(waiting).toHaveLength(1));
      waiting.shift()!();
      await vi.waitFor(() => expect(w.requests).toHaveLength(pages));
    }
    let settled = false;
    void running.then(() => (settled = true));
    while (!settled) {
      waiting.shift()?.();
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
    expect(w.state).toMatchObject({ objects: { exportError: "", exportSaved: "Saved 450 objects to chosen.csv." } });
  });

  it("writes halves of surrogate pairs as U+FFFD, the pairs themselves as they are", async () => {
    const calls = installHost((call) => (call.command === "export_file_choose" ? chosen : null));
    const odd = { class: "Article", id: idOf(1), properties: { title: "a\uD800b\uDC00c😀" } };
    const w = bench({}, [count(1), jsonResponse({ objects: [odd] })]);
    // CSV writes text as it is (JSON escapes such halves itself).
    w.actions.chooseExport({ scope: "all", format: "csv" });
    await w.actions.runExport();
    const text = calls.filter((call) => call.command === "export_file_write").map((call) => call.args.text).join("");
    expect(text).toBe(`id,title,n\r\n${idOf(1)},a\uFFFDb\uFFFDc😀,\r\n`);
  });

  it("reads nothing when the save dialog is cancelled", async () => {
    const calls = installHost(() => null);
    const w = bench({}, []);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(calls.map((call) => call.command)).toEqual(["export_file_choose"]);
    expect(w.requests).toEqual([]);
    expect(w.state).toMatchObject({ objects: { exportProgress: null, exportError: "" } });
  });

  it.each([
    ["a failed page", (call: HostCall) => (call.command === "export_file_choose" ? chosen : null), new TypeError("Failed to fetch"), "Export failed: Failed to fetch"],
    [
      "a write the host refuses",
      (call: HostCall) => {
        if (call.command === "export_file_write" && call.args.piece === 1) throw "The file could not be saved: /home/u/chosen.csv: No space left on device";
        return call.command === "export_file_choose" ? chosen : null;
      },
      page(101, 100),
      "Export failed: The file could not be saved: /home/u/chosen.csv: No space left on device",
    ],
  ] as [string, (call: HostCall) => unknown, Answer, string][])("drops the file after %s and says why", async (_, answer, second, message) => {
    const calls = installHost(answer);
    const w = bench({}, [count(300), page(1, 100), second, page(201, 100)]);
    w.actions.chooseExport({ scope: "all" });
    await w.actions.runExport();
    expect(calls.at(-1)).toEqual({ command: "export_file_abort", args: { file: chosen.file } });
    expect(calls.some((call) => call.command === "export_file_finish")).toBe(false);
    expect(w.state.objects.exportError).toBe(message);
  });

  it("drops the file on Cancel while a page is read", async () => {
    let release!: () => void;
    const calls = installHost((call) => (call.command === "export_file_choose" ? chosen : null));
    const w = bench({}, [count(300), () => new Promise<Response>((resolve) => (release = () => resolve(page(1, 100))))]);
    w.actions.chooseExport({ scope: "all" });
    const running = w.actions.runExport();
    await vi.waitFor(() => expect(w.requests).toHaveLength(2));
    w.actions.cancelExport();
    release();
    await running;
    expect(calls.map((call) => call.command)).toEqual(["export_file_choose", "export_file_write", "export_file_abort"]);
  });
});
