// An editor for texts far too long for one text area: laying out hundreds of thousands of lines freezes
// the page for many seconds, so the text area holds only the lines near the view (a window), inside a
// frame whose scroll height is that of the whole text. The behaviour lives in windowedEditor.ts.
import { useLayoutEffect, useRef } from "preact/hooks";
import { createWindowedEditor, type WindowedEditor } from "./windowedEditor";

export interface WindowedTextAreaProps {
  text: string;
  // The text's line starts, when they are known already.
  lineStarts?: Uint32Array;
  onText(text: string): void;
  labelledBy: string;
}

export function WindowedTextArea({ text, lineStarts, onText, labelledBy }: WindowedTextAreaProps) {
  const frame = useRef<HTMLDivElement>(null);
  const space = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const editor = useRef<WindowedEditor | null>(null);
  const handUp = useRef(onText);
  handUp.current = onText;

  useLayoutEffect(() => {
    const created = createWindowedEditor(frame.current!, space.current!, area.current!, (typed) => handUp.current(typed));
    editor.current = created;
    return created.dispose;
  }, []);
  useLayoutEffect(() => editor.current!.show(text, lineStarts), [text]);

  return (
    <div class="payload-window" ref={frame}>
      <div class="payload-window-space" ref={space}>
        <textarea ref={area} aria-labelledby={labelledBy} wrap="off" spellcheck={false} autocapitalize="off" autocorrect="off" />
      </div>
    </div>
  );
}
