import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { compactJson, INDENTED_LEVELS, prettyJson } from "./prettyJson";

// A nesting `depth` levels deep: arrays and objects in turn, a text at the bottom.
function nested(depth: number): unknown {
  let value: unknown = "bottom";
  for (let level = 0; level < depth; level++) value = level % 2 === 0 ? [value] : { v: value };
  return value;
}

describe("prettyJson", () => {
  it.each([
    [{}, "{}"],
    [[], "[]"],
    [{ a: {}, b: [] }, '{\n  "a": {},\n  "b": []\n}'],
    [{ name: "Käse — 東京" }, '{\n  "name": "Käse — 東京"\n}'],
    [[0.1, 1e21, -0, 5e-7], "[\n  0.1,\n  1e+21,\n  0,\n  5e-7\n]"],
    [null, "null"],
    ["text", '"text"'],
  ])("%j", (value, text) => {
    expect(prettyJson(value)).toBe(text);
  });

  it("writes members in insertion order and request bodies compactly", () => {
    expect(prettyJson({ z: 1, a: [true, null] })).toBe('{\n  "z": 1,\n  "a": [\n    true,\n    null\n  ]\n}');
    expect(compactJson({ z: 1, a: [true, null] })).toBe('{"z":1,"a":[true,null]}');
  });

  it("writes what JSON.stringify writes, for any value within the indented levels", () => {
    fc.assert(
      fc.property(fc.jsonValue({ maxDepth: 6 }), (value) => {
        expect(prettyJson(value)).toBe(JSON.stringify(value, null, 2));
        expect(compactJson(value)).toBe(JSON.stringify(value));
      }),
    );
  });

  it.each([
    ["undefined, functions and symbols as members", { a: undefined, b: () => 1, c: Symbol("s"), d: 1 }],
    ["undefined, functions and symbols as elements", [undefined, () => 1, Symbol("s"), 1]],
    ["toJSON and boxed values", { when: new Date(0), n: Object(5), s: Object("x"), nested: { toJSON: () => ({ z: [1] }) } }],
    ["numbers JSON has no form for", [NaN, Infinity, -Infinity]],
  ])("treats %s as JSON.stringify does", (_, value) => {
    expect(prettyJson(value)).toBe(JSON.stringify(value, null, 2));
    expect(compactJson(value)).toBe(JSON.stringify(value));
  });

  it("fails on a cycle and on a BigInt as JSON.stringify does, and gives nothing for a lone function", () => {
    const cycle: Record<string, unknown> = {};
    cycle.self = { back: cycle };
    expect(() => prettyJson(cycle)).toThrow(TypeError);
    expect(() => compactJson([1n])).toThrow(TypeError);
    expect(prettyJson(() => 1)).toBe("");
    // The same object twice, side by side, is no cycle.
    const shared = { a: 1 };
    expect(compactJson([shared, shared])).toBe('[{"a":1},{"a":1}]');
  });

  it("writes the levels below the indented ones on one line, whatever the depth", () => {
    const value = nested(20_000);
    const text = prettyJson(value);
    // Read back, it is the same value (compared as text: the test library recurses too).
    expect(compactJson(JSON.parse(text))).toBe(compactJson(value));
    const lines = text.split("\n");
    // One line per opening and per closing level that is indented, and one for all the rest.
    expect(lines).toHaveLength(2 * INDENTED_LEVELS + 1);
    expect(Math.max(...lines.map((line) => line.length))).toBeLessThan(compactJson(value).length);
    expect(lines[INDENTED_LEVELS]).toMatch(new RegExp(`^ {${2 * INDENTED_LEVELS}}[[{]`));
    // The size stays in proportion to the compact text: no indentation that grows with the depth.
    expect(text.length).toBeLessThan(compactJson(value).length + 4 * INDENTED_LEVELS * INDENTED_LEVELS);
  });

  it("writes a nesting far deeper than the engine's own stack allows", () => {
    const value = nested(200_000);
    expect(() => JSON.stringify(value)).toThrow(RangeError);
    expect(compactJson(value).length).toBe(JSON.stringify("bottom").length + 200_000 * 2 + 100_000 * 4);
    expect(prettyJson(value).startsWith("{\n  \"v\": [\n    {")).toBe(true);
  });
});
