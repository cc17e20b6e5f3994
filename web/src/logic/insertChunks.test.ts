import { describe, expect, it } from "vitest";
import type { JsonValue } from "../types";
import { chunksOf, editorTextOf, randomUuid, withIds } from "./insertChunks";

describe("chunksOf", () => {
  it.each([
    [[], 100, []],
    [[1, 2, 3], 100, [[1, 2, 3]]],
    [[1, 2, 3, 4], 2, [[1, 2], [3, 4]]],
    [[1, 2, 3, 4, 5], 2, [[1, 2], [3, 4], [5]]],
    [[1, 2, 3], 1, [[1], [2], [3]]],
  ])("%j in chunks of %i", (list, size, chunks) => {
    expect(chunksOf(list, size)).toStrictEqual(chunks);
  });

  it("keeps payload order over 1,050 objects in 11 chunks of at most 100", () => {
    const list = Array.from({ length: 1050 }, (_, index) => index);
    const chunks = chunksOf(list, 100);
    expect(chunks.map((chunk) => chunk.length)).toStrictEqual([...Array(10).fill(100), 50]);
    expect(chunks.flat()).toStrictEqual(list);
  });
});

describe("withIds", () => {
  let next = 0;
  const counter = () => "new-" + ++next;
  it.each([
    ["an object without id gets one", [{ class: "A" }], [{ class: "A", id: "new-1" }], 1],
    ["an id that is there is kept", [{ class: "A", id: "mine" }], [{ class: "A", id: "mine" }], 0],
    [
      "only the missing ones are added, in order",
      [{ id: "a" }, { p: 1 }, { id: "b" }, { p: 2 }],
      [{ id: "a" }, { p: 1, id: "new-1" }, { id: "b" }, { p: 2, id: "new-2" }],
      2,
    ],
    ["an empty or null id counts as none", [{ id: "" }, { id: null }], [{ id: "new-1" }, { id: "new-2" }], 2],
    ["values that are not objects are left alone", [3, "x", null, [1]], [3, "x", null, [1]], 0],
  ])("%s", (_name, objects, identified, added) => {
    next = 0;
    expect(withIds(objects as JsonValue[], counter)).toStrictEqual({ objects: identified, added });
  });

  it("does not change the objects it was given", () => {
    const objects = [{ p: 1 }];
    withIds(objects, counter);
    expect(objects).toStrictEqual([{ p: 1 }]);
  });

  it("makes distinct version 4 UUIDs", () => {
    const ids = Array.from({ length: 50 }, randomUuid);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe("editorTextOf", () => {
  it.each([
    [false, '[\n  {\n    "id": "x"\n  }\n]'],
    [true, '{\n  "objects": [\n    {\n      "id": "x"\n    }\n  ]\n}'],
  ])("in the objects form: %s", (objectsForm, text) => {
    expect(editorTextOf([{ id: "x" }], objectsForm)).toBe(text);
  });
});
