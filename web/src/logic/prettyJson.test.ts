import { describe, expect, it } from "vitest";
import { compactJson, prettyJson } from "./prettyJson";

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
});
