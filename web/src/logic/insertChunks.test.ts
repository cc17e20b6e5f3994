import { describe, expect, it } from "vitest";
import type { JsonValue } from "../types";
import { chunksOf, editorTextSteps, idSteps, randomUuid, withIds } from "./insertChunks";
import type { Steps } from "./insertSteps";
import { lineStarts } from "./textLines";

// Runs a step job to its end: its result, and how many times it gave the page a turn.
function run<T>(steps: Steps<T>): { value: T; turns: number } {
  for (let turns = 0; ; turns++) {
    const step = steps.next();
    if (step.done) return { value: step.value, turns };
  }
}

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

describe("idSteps", () => {
  it.each([
    [0, 3, 0],
    [5, 10, 0],
    [10, 10, 0],
    [11, 10, 1],
    [25, 10, 2],
  ])("%i objects, %i a step: the ids of withIds, with %i turns", (count, perStep, turns) => {
    const objects = Array.from({ length: count }, (_, index): JsonValue => (index % 3 === 0 ? { id: "own-" + index } : { p: index }));
    let next = 0;
    const counter = () => "new-" + ++next;
    const stepped = run(idSteps(objects, counter, perStep));
    next = 0;
    expect(stepped).toStrictEqual({ value: withIds(objects, counter), turns });
  });
});

describe("editorTextSteps", () => {
  it.each([
    [false, '[\n  {\n    "id": "x"\n  }\n]'],
    [true, '{\n  "objects": [\n    {\n      "id": "x"\n    }\n  ]\n}'],
  ])("in the objects form: %s", (objectsForm, text) => {
    expect(run(editorTextSteps([{ id: "x" }], objectsForm)).value).toStrictEqual({ text, lineStarts: lineStarts(text) });
  });

  // Objects of unequal sizes, with texts that hold what a printer escapes, nested lists and members.
  const mixed: JsonValue[] = Array.from({ length: 300 }, (_, index) => ({
    class: "A",
    id: "id-" + index,
    properties: { text: "line\nbreak, \"quoted\" ü " + "x".repeat((index % 40) * 7), list: index % 4 ? [index, [true, null], {}] : [] },
  }));
  it.each([
    ["no objects", [], 64],
    ["one object", mixed.slice(0, 1), 64],
    ["objects of unequal sizes, a few to a step", mixed, 400],
    ["every object in a step of its own", mixed, 1],
    ["all in one step", mixed, 1 << 20],
  ])("prints %s as the whole list is printed, with its line starts", (_name, objects, stepChars) => {
    for (const objectsForm of [false, true]) {
      const text = JSON.stringify(objectsForm ? { objects } : objects, null, 2);
      expect(run(editorTextSteps(objects, objectsForm, stepChars)).value).toStrictEqual({ text, lineStarts: lineStarts(text) });
    }
  });

  it("gives the page a turn between slices of about the step's size", () => {
    expect(run(editorTextSteps(mixed, false, 1 << 20)).turns).toBe(0);
    const { turns } = run(editorTextSteps(mixed, false, 400));
    const length = JSON.stringify(mixed, null, 2).length;
    expect(turns).toBeGreaterThan(length / 400 / 2);
    expect(turns).toBeLessThan((length / 400) * 2);
  });
});
