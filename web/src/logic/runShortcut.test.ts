import { describe, expect, it } from "vitest";
import { isRunShortcut } from "./runShortcut";

const NONE = { key: "Enter", ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };

describe("isRunShortcut", () => {
  it.each([
    [{ ctrlKey: true }, true],
    [{ metaKey: true }, true],
    [{}, false],
    [{ ctrlKey: true, key: "e" }, false],
    [{ ctrlKey: true, shiftKey: true }, false],
    [{ metaKey: true, altKey: true }, false],
  ])("%j is %s", (keys, expected) => {
    expect(isRunShortcut({ ...NONE, ...keys })).toBe(expected);
  });
});
