import { describe, expect, it } from "vitest";
import { joinedLineStarts, rememberLineStarts, takeLineStarts } from "./insertLines";
import { lineStarts } from "./textLines";

describe("joinedLineStarts", () => {
  it.each([
    [["one piece"], ",\n"],
    [["[\n  a", "b", "c\n]"], ",\n  "],
    [["{\n  x", "y\n  z", "", "w\n}"], ",\n    "],
    [["\n", "\n\n", "\n"], "\n"],
    [["no", "line", "feeds"], ";\n\t"],
  ])("finds the line starts of %j joined by %j", (pieces, separator) => {
    const lines = joinedLineStarts(separator);
    for (const piece of pieces) lines.add(piece);
    expect(lines.starts()).toStrictEqual(lineStarts(pieces.join(separator)));
  });
});

describe("the line starts kept for the editor", () => {
  it("are given for the text they were found for, once, and dropped by any other text", () => {
    const text = "a\nb";
    const starts = lineStarts(text);
    rememberLineStarts(text, starts);
    expect(takeLineStarts("a\nb")).toBe(starts);
    expect(takeLineStarts(text)).toBeUndefined();
    rememberLineStarts(text, starts);
    expect(takeLineStarts("another text")).toBeUndefined();
    expect(takeLineStarts(text)).toBeUndefined();
  });
});
