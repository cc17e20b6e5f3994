import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { applyEdit, diffText, invertEdit } from "./textEdits";

describe("diffText", () => {
  it.each([
    ["abc", "abc", null],
    ["abc", "abXc", { at: 2, removed: "", inserted: "X" }],
    ["abc", "ac", { at: 1, removed: "b", inserted: "" }],
    ["aaa", "aaaa", { at: 3, removed: "", inserted: "a" }],
    ["whole", "", { at: 0, removed: "whole", inserted: "" }],
  ])("%j to %j is %j", (before, after, edit) => {
    expect(diffText(before, after)).toStrictEqual(edit);
  });

  it("records an edit of a window that, applied to the whole text and inverted, goes both ways", () => {
    fc.assert(
      fc.property(fc.string(), fc.string(), fc.string(), fc.string(), (head, window, edited, tail) => {
        const whole = head + window + tail;
        const edit = diffText(window, edited, head.length);
        const after = head + edited + tail;
        if (edit === null) {
          expect(edited).toBe(window);
          return;
        }
        expect(applyEdit(whole, edit)).toBe(after);
        expect(applyEdit(after, invertEdit(edit))).toBe(whole);
      }),
      { numRuns: 500 },
    );
  });
});
