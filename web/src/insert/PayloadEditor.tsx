// The insert editor. The text can be tens of megabytes after an import, so the element is written only
// when the text really changed, and never read back to compare (a controlled text area would copy the
// whole text out of the element on every redraw of the tab). A text of very many lines gets the
// windowed editor, which lays out only the lines near the view.
import { useLayoutEffect, useRef } from "preact/hooks";
import { WindowedTextArea } from "./WindowedTextArea";
import { takeLineStarts } from "../logic/insertLines";

// Above this size lines are not wrapped: breaking every line of a text of this size takes the browser
// several times longer than laying the lines out as they are, and the page cannot answer meanwhile.
export const UNWRAPPED_FROM_LENGTH = 1 << 20;
// A text area lays out every line of its text at once: about a second for this many lines.
export const WINDOWED_FROM_LINES = 10_000;

export interface PayloadEditorProps {
  text: string;
  onText(text: string): void;
  labelledBy: string;
}

function hasManyLines(text: string): boolean {
  let lines = 1;
  for (let at = text.indexOf("\n"); at >= 0 && lines < WINDOWED_FROM_LINES; at = text.indexOf("\n", at + 1)) lines++;
  return lines >= WINDOWED_FROM_LINES;
}

export function PayloadEditor(props: PayloadEditorProps) {
  // The kind of editor is chosen for each text that comes from elsewhere (a template, an import), and
  // kept while the user types, so the element under the caret is never swapped.
  const typed = useRef<string | null>(null);
  const chosenFor = useRef<string | null>(null);
  const windowed = useRef(false);
  // The line starts of a text the insert wrote, found while it was written.
  const known = useRef<Uint32Array | undefined>(undefined);
  if (props.text !== typed.current && props.text !== chosenFor.current) {
    chosenFor.current = props.text;
    known.current = takeLineStarts(props.text);
    windowed.current = known.current === undefined ? hasManyLines(props.text) : known.current.length >= WINDOWED_FROM_LINES;
  }
  const onText = (text: string) => {
    typed.current = text;
    props.onText(text);
  };
  return windowed.current ? (
    <WindowedTextArea text={props.text} lineStarts={known.current} onText={onText} labelledBy={props.labelledBy} />
  ) : (
    <PlainTextArea text={props.text} onText={onText} labelledBy={props.labelledBy} />
  );
}

function PlainTextArea({ text, onText, labelledBy }: PayloadEditorProps) {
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
