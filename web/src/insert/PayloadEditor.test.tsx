// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { PayloadEditor, UNWRAPPED_FROM_LENGTH, WINDOWED_FROM_LINES } from "./PayloadEditor";
import { rememberLineStarts } from "../logic/insertLines";
import * as textLines from "../logic/textLines";

// The scans for line starts, watched; they still find them.
vi.mock("../logic/textLines", async (original) => {
  const module = await original<typeof import("../logic/textLines")>();
  return { ...module, lineStarts: vi.fn(module.lineStarts) };
});

// Counts every read of the text area's value, the copy a large editor text must not be put through.
function watchValue(textarea: HTMLTextAreaElement): { reads: number; writes: string[] } {
  const seen = { reads: 0, writes: [] as string[] };
  const own = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(textarea), "value")!;
  Object.defineProperty(textarea, "value", {
    configurable: true,
    get() {
      seen.reads++;
      return own.get!.call(this);
    },
    set(text: string) {
      seen.writes.push(text);
      own.set!.call(this, text);
    },
  });
  return seen;
}

describe("PayloadEditor", () => {
  const root = document.createElement("div");
  afterEach(() => render(null, root));

  function draw(text: string, onText: (text: string) => void = () => undefined) {
    act(() => render(<PayloadEditor text={text} onText={onText} labelledBy="title" />, root));
    return root.querySelector("textarea")!;
  }

  it("writes a new text once and never reads the element back on later draws", () => {
    const textarea = draw("first");
    expect(textarea.value).toBe("first");
    const seen = watchValue(textarea);
    draw("first");
    draw("second");
    draw("second");
    expect(seen).toStrictEqual({ reads: 0, writes: ["second"] });
  });

  it("hands typed text up and does not write it back", () => {
    const typed: string[] = [];
    const textarea = draw("a", (text) => typed.push(text));
    const seen = watchValue(textarea);
    act(() => {
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(textarea), "value")!.set!.call(textarea, "ab");
      textarea.dispatchEvent(new Event("input", { bubbles: true }));
    });
    draw(typed[0]);
    expect(typed).toStrictEqual(["ab"]);
    expect(seen.writes).toStrictEqual([]);
    // A text from elsewhere afterwards is written again.
    draw("template");
    expect(seen.writes).toStrictEqual(["template"]);
  });

  it("turns line wrapping off for a very large text only", () => {
    expect(draw("small").getAttribute("wrap")).toBe("soft");
    expect(draw("x".repeat(UNWRAPPED_FROM_LENGTH)).getAttribute("wrap")).toBe("off");
  });

  // Types into the text area as the browser does: the value changes, then an input event.
  function type(textarea: HTMLTextAreaElement, value: string): void {
    act(() => {
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(textarea), "value")!.set!.call(textarea, value);
      textarea.dispatchEvent(new Event("input", { bubbles: true }));
    });
  }

  const manyLines = (count: number) => Array.from({ length: count }, (_, line) => `line ${line}`).join("\n");

  it("gives a text of very many lines the windowed editor, whose text area holds its first lines only", () => {
    const text = manyLines(WINDOWED_FROM_LINES);
    const textarea = draw(text);
    expect(root.querySelector(".payload-window textarea")).toBe(textarea);
    expect(text.startsWith(textarea.value + "\n")).toBe(true);
    expect(textarea.value.split("\n").length).toBeLessThan(1000);
    expect(draw(manyLines(WINDOWED_FROM_LINES - 1)).closest(".payload-window")).toBeNull();
  });

  it("hands up the whole text with an edit made in the window", () => {
    const typed: string[] = [];
    const text = manyLines(WINDOWED_FROM_LINES + 5);
    const textarea = draw(text, (edited) => typed.push(edited));
    type(textarea, textarea.value.replace("line 3\n", "line 3 changed\n"));
    expect(typed).toStrictEqual([text.replace("line 3\n", "line 3 changed\n")]);
    // A second edit starts from the first one.
    draw(typed[0], (edited) => typed.push(edited));
    type(textarea, "new start\n" + textarea.value);
    expect(typed[1]).toBe("new start\n" + typed[0]);
  });

  it("takes the line starts found while the insert wrote the text, and does not scan it again", () => {
    const text = manyLines(WINDOWED_FROM_LINES + 5);
    const scan = vi.mocked(textLines.lineStarts);
    const starts = scan(text);
    rememberLineStarts(text, starts);
    scan.mockClear();
    const textarea = draw(text);
    expect(textarea.closest(".payload-window")).not.toBeNull();
    expect(text.startsWith(textarea.value + "\n")).toBe(true);
    expect(scan.mock.calls.filter(([scanned]) => scanned === text)).toStrictEqual([]);
    // Without them, the text is scanned.
    const other = manyLines(WINDOWED_FROM_LINES + 6);
    draw(other);
    expect(scan.mock.calls.filter(([scanned]) => scanned === other)).toHaveLength(1);
  });

  it("keeps the kind of editor while the user types, and chooses again for a text from elsewhere", () => {
    const typed: string[] = [];
    const plain = draw("short", (text) => typed.push(text));
    type(plain, manyLines(WINDOWED_FROM_LINES * 2));
    expect(draw(typed[0])).toBe(plain);
    expect(plain.closest(".payload-window")).toBeNull();
    const windowed = draw(manyLines(WINDOWED_FROM_LINES * 2 + 1), (text) => typed.push(text));
    expect(windowed.closest(".payload-window")).not.toBeNull();
    // Typing replaces the window's lines by one; the editor stays as it is.
    type(windowed, "x");
    expect(typed[1].length).toBeLessThan(manyLines(WINDOWED_FROM_LINES * 2 + 1).length);
    expect(draw(typed[1])).toBe(windowed);
    expect(draw("a template").closest(".payload-window")).toBeNull();
  });
});
