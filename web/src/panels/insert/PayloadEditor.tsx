// The insert editor. The text can be tens of megabytes after an import, so the element is written only
// when the text really changed, and never read back to compare (a controlled text area would copy the
// whole text out of the element on every redraw of the tab).
import { useLayoutEffect, useRef } from "preact/hooks";

// Above this size lines are not wrapped: breaking every line of a text of this size takes the browser
// several times longer than laying the lines out as they are, and the page cannot answer meanwhile.
export const UNWRAPPED_FROM_LENGTH = 1 << 20;

export interface PayloadEditorProps {
  text: string;
  onText(text: string): void;
  labelledBy: string;
}

export function PayloadEditor({ text, onText, labelledBy }: PayloadEditorProps) {
  const element = useRef<HTMLTextAreaElement>(null);
  // The text the element holds: the one last written into it, or the one the user last typed.
  const held = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (element.current !== null && held.current !== text) {
      element.current.value = text;
      held.current = text;
    }
  }, [text]);
  return (
    // JSON is code: no spelling marks, automatic capitals or corrections.
    <textarea
      ref={element}
      aria-labelledby={labelledBy}
      wrap={text.length >= UNWRAPPED_FROM_LENGTH ? "off" : "soft"}
      spellcheck={false}
      autocapitalize="off"
      autocorrect="off"
      onInput={(event) => {
        const typed = event.currentTarget.value;
        held.current = typed;
        onText(typed);
      }}
    />
  );
}
