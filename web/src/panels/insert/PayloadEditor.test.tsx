// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { PayloadEditor, UNWRAPPED_FROM_LENGTH } from "./PayloadEditor";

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
});
