import { describe, expect, it } from "vitest";
import type { ObjectRecord } from "../types";
import { hitScoreText } from "./hitScore";

describe("hitScoreText", () => {
  it.each([
    [{ metadata: { score: 0.8234 } }, "score 0.823"],
    [{ metadata: { distance: 0.137 } }, "distance 0.137"],
    [{ metadata: { distance: 0, certainty: 1 } }, "distance 0"],
    [{ _additional: { id: "a", score: "0.82", distance: null } }, "score 0.82"],
    [{ _additional: { id: "a", distance: 0.13712 } }, "distance 0.137"],
    // A GraphQL hit whose class has a property called metadata.
    [{ metadata: { score: 3 }, _additional: { id: "a" } }, undefined],
    [{ id: "a", properties: {} }, undefined],
  ])("%j shows %s", (object, text) => {
    expect(hitScoreText(object as ObjectRecord)).toBe(text);
  });
});
