import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { lineOfOffset, lineStarts, lineWindow, offsetLinesAway, replaceWindowText } from "./textLines";

// Line starts the plain way: after every line feed.
function modelStarts(text: string): number[] {
  const starts = [0];
  for (let index = 0; index < text.length; index++) if (text[index] === "\n") starts.push(index + 1);
  return starts;
}

// Lines of mostly short text, with line feeds (and the odd carriage return, which is not a separator).
const textArb = fc.string({ unit: fc.constantFrom("a", "b", "\n", "\n", "\r", "é"), maxLength: 60 });

describe("lineStarts", () => {
  it.each([
    ["", [0]],
    ["a", [0]],
    ["a\n", [0, 2]],
    ["\n\n", [0, 1, 2]],
    ["ab\r\ncd\ne", [0, 4, 7]],
  ])("%j starts its lines at %j", (text, starts) => {
    expect([...lineStarts(text)]).toStrictEqual(starts);
  });
});

describe("lineWindow", () => {
  const text = "zero\none\ntwo\nthree";
  const starts = lineStarts(text);
  it.each([
    [1, 3, { first: 1, end: 3, from: 5, to: 12 }, "one\ntwo"],
    [-50, 1, { first: 0, end: 1, from: 0, to: 4 }, "zero"],
    [2, 99, { first: 2, end: 4, from: 9, to: 18 }, "two\nthree"],
    [9, 12, { first: 3, end: 4, from: 13, to: 18 }, "three"],
    [2, 2, { first: 2, end: 3, from: 9, to: 12 }, "two"],
  ])("lines %i to %i are clamped to the text and hold whole lines", (first, end, window, held) => {
    const found = lineWindow(starts, text.length, first, end);
    expect(found).toStrictEqual(window);
    expect(text.slice(found.from, found.to)).toBe(held);
  });
});

describe("lineOfOffset", () => {
  it("finds the line of every offset, a line's end included", () => {
    fc.assert(
      fc.property(textArb, fc.nat(), (text, pick) => {
        const offset = pick % (text.length + 1);
        expect(lineOfOffset(lineStarts(text), offset)).toBe(text.slice(0, offset).split("\n").length - 1);
      }),
    );
  });
});

describe("replaceWindowText", () => {
  it("gives the line starts of the edited text, and a window over the replacement", () => {
    fc.assert(
      fc.property(textArb, fc.nat(), fc.nat(), textArb, (text, a, b, replacement) => {
        const starts = lineStarts(text);
        const lines = starts.length;
        const window = lineWindow(starts, text.length, a % lines, (a % lines) + 1 + (b % lines));
        const edited = text.slice(0, window.from) + replacement + text.slice(window.to);
        const next = replaceWindowText(starts, window, replacement);
        expect([...next.starts]).toStrictEqual(modelStarts(edited));
        expect(edited.slice(next.window.from, next.window.to)).toBe(replacement);
        expect(next.window).toStrictEqual(
          lineWindow(next.starts, edited.length, window.first, window.first + replacement.split("\n").length),
        );
      }),
      { numRuns: 500 },
    );
  });
});

describe("offsetLinesAway", () => {
  const text = "abcdef\nab\n\nabcdefgh\nxyz";
  const starts = lineStarts(text);
  it.each([
    [4, 1, 9, "a shorter line: its end"],
    [4, 3, 15, "a line long enough: the same column"],
    [4, 4, 23, "the three-letter last line: its end"],
    [4, 2, 10, "an empty line: its only place"],
    [15, -3, 4, "upwards, the same column"],
    [15, -9, 4, "clamped to the first line"],
    [2, 99, 22, "clamped to the last line"],
    [9, 0, 9, "no move"],
  ])("from %i by %i lines is %i (%s)", (offset, count, expected) => {
    expect(offsetLinesAway(starts, text.length, offset, count)).toBe(expected);
  });
});
