import { describe, expect, it } from "vitest";
import { VECTOR_TEXT_PROBLEM, graphqlVectorLiteral, parseVectorText, vectorLengthOf, vectorLengthProblem } from "./vectorQuery";

describe("parseVectorText", () => {
  it.each([
    ["[0.1, 0.2, 0.3]", { vector: [0.1, 0.2, 0.3] }],
    [" [1,-2e-3] ", { vector: [1, -0.002] }],
    ["[]", { problem: VECTOR_TEXT_PROBLEM }],
    ["[0.1, \"0.2\"]", { problem: VECTOR_TEXT_PROBLEM }],
    ["[[0.1]]", { problem: VECTOR_TEXT_PROBLEM }],
    ["0.1, 0.2", { problem: VECTOR_TEXT_PROBLEM }],
    ["{\"a\": 1}", { problem: VECTOR_TEXT_PROBLEM }],
    ["[0.1, null]", { problem: VECTOR_TEXT_PROBLEM }],
  ])("%s", (text, expected) => {
    expect(parseVectorText(text)).toEqual(expected);
  });
});

describe("vector lengths", () => {
  it("are read from an object's own or named vector", () => {
    expect(vectorLengthOf({ vector: [1, 2, 3] }, undefined)).toBe(3);
    expect(vectorLengthOf({ vectors: { flavor: [1, 2], text_vec: [1] } }, "flavor")).toBe(2);
    expect(vectorLengthOf({ vectors: { colbert: [[1, 2]] } }, "colbert")).toBeUndefined();
    expect(vectorLengthOf({ vector: [] }, undefined)).toBeUndefined();
    expect(vectorLengthOf(undefined, undefined)).toBeUndefined();
  });

  it.each([
    [[1, 2, 3], 384, "flavor", "The vector has 3 numbers; Recipe's flavor vector has 384."],
    [[1], 3, undefined, "The vector has 1 number; Recipe's vector has 3."],
    [[1, 2, 3], 3, undefined, undefined],
    [[1, 2, 3], undefined, "flavor", undefined],
  ])("%j against %s (%s)", (vector, expected, name, problem) => {
    expect(vectorLengthProblem(vector, expected, "Recipe", name)).toBe(problem);
  });

  it("are written into GraphQL as typed", () => {
    expect(graphqlVectorLiteral([0.1, -2, 1e-7])).toBe("[0.1, -2, 1e-7]");
  });
});
