// An editor for texts far too long for one text area: laying out hundreds of thousands of lines freezes
// the page for many seconds, so the text area holds only the lines near the view (a window), inside a
// frame whose scroll height is that of the whole text. Scrolling moves the window; typing changes the
// window's text, which is spliced into the whole text and handed up. Keys that reach beyond the window
// are handled here: select all (with copy and cut of the whole text), Ctrl+Home / Ctrl+End, Page Up /
// Page Down, typing after the caret was scrolled out of the window, and undo / redo (the browser's own history forgets the text
// area's edits whenever the window moves, and would go on to undo typing in other fields of the page).
import { useLayoutEffect, useRef } from "preact/hooks";
import { type LineWindow, lineOfOffset, lineStarts, lineWindow, replaceWindowText } from "../../logic/textLines";
import { type TextEdit, applyEdit, diffText, invertEdit } from "../../logic/textEdits";

// Lines kept above and below the visible ones, and how close the view may come to a window edge before
// the window moves.
const MARGIN_LINES = 200;
const GUARD_LINES = 50;
// A window that grew past this many lines (a large paste) is cut down around the caret.
const MAX_WINDOW_LINES = 4 * MARGIN_LINES + 400;
// Browsers cap an element's height near 33 million pixels; above this the scroll height is scaled down.
const MAX_SPACE_PX = 16_000_000;
// The frame's inner space above the first line and below the last (the text area's usual padding).
const PAD_PX = 11;
const FALLBACK_LINE_PX = 16;
const HISTORY_LENGTH = 500;

interface Selection {
  start: number;
  end: number;
  direction: "forward" | "backward" | "none";
}

interface EditorState {
  text: string;
  starts: Uint32Array;
  window: LineWindow;
  // The text before and after the window, and the window's text as last shown or typed: typing joins
  // the three without copying the whole text.
  head: string;
  tail: string;
  windowText: string;
  lineHeight: number;
  // The selection, in offsets of the whole text, while it lies outside the window.
  awaySelection: Selection | null;
  // Select all was pressed: the whole text is selected, not only the window.
  allSelected: boolean;
  undo: TextEdit[];
  redo: TextEdit[];
}

export interface WindowedTextAreaProps {
  text: string;
  onText(text: string): void;
  labelledBy: string;
}

export function WindowedTextArea({ text, onText, labelledBy }: WindowedTextAreaProps) {
  const frameRef = useRef<HTMLDivElement>(null);
  const spaceRef = useRef<HTMLDivElement>(null);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const stateRef = useRef<EditorState | null>(null);
  const onTextRef = useRef(onText);
  onTextRef.current = onText;

  useLayoutEffect(() => {
    const state = stateRef.current;
    if (state !== null && state.text === text) return;
    const starts = lineStarts(text);
    stateRef.current = {
      text,
      starts,
      window: lineWindow(starts, text.length, 0, 1),
      head: "",
      tail: "",
      windowText: "",
      lineHeight: state?.lineHeight ?? 0,
      awaySelection: null,
      allSelected: false,
      undo: [],
      redo: [],
    };
    const frame = frameRef.current!;
    frame.scrollTop = 0;
    frame.scrollLeft = 0;
    editor().moveWindow(0, false);
  }, [text]);

  // The DOM work, on the current elements and state.
  function editor() {
    const frame = frameRef.current!;
    const space = spaceRef.current!;
    const area = areaRef.current!;
    const state = stateRef.current!;
    const lines = () => state.starts.length;
    const lineHeight = () => state.lineHeight || FALLBACK_LINE_PX;
    const visibleLines = () => Math.max(1, (frame.clientHeight - 2 * PAD_PX) / lineHeight());
    const spaceHeight = () => 2 * PAD_PX + Math.min(lines() * lineHeight(), MAX_SPACE_PX);
    const scaled = () => lines() * lineHeight() > MAX_SPACE_PX;
    // The (fractional) line at the top of the view, and back: the scroll range spans the lines that
    // can stand at the top.
    const scrollRange = () => Math.max(0, spaceHeight() - frame.clientHeight);
    const topLineRange = () => Math.max(0, lines() - visibleLines());
    const topLineAt = (scrollTop: number) => (scrollRange() > 0 ? (scrollTop / scrollRange()) * topLineRange() : 0);
    const scrollTopFor = (topLine: number) => (topLineRange() > 0 ? (topLine / topLineRange()) * scrollRange() : 0);

    function selectionNow(): Selection {
      const from = state.window.from;
      const direction = (area.selectionDirection ?? "none") as Selection["direction"];
      return { start: from + area.selectionStart, end: from + area.selectionEnd, direction };
    }

    function place(): void {
      space.style.height = spaceHeight() + "px";
      area.style.height = (state.window.end - state.window.first) * lineHeight() + "px";
      const top = PAD_PX + state.window.first * lineHeight() + (scaled() ? frame.scrollTop - topLineAt(frame.scrollTop) * lineHeight() : 0);
      area.style.top = top + "px";
    }

    // Wide enough for the longest line of the window, so the frame (not the text area) scrolls sideways.
    function fitWidth(): void {
      area.style.width = "";
      const needed = area.scrollWidth;
      if (needed > area.clientWidth) area.style.width = needed + "px";
    }

    function measureLineHeight(): void {
      if (state.lineHeight > 0) return;
      area.style.height = "0px";
      const height = area.scrollHeight / (state.window.end - state.window.first);
      if (height > 0) state.lineHeight = height;
    }

    function showWindow(window: LineWindow): void {
      const { text } = state;
      state.window = window;
      state.head = text.slice(0, window.from);
      state.tail = text.slice(window.to);
      state.windowText = text.slice(window.from, window.to);
      area.value = state.windowText;
    }

    // Shows the lines around `topLine` (the line at the top of the view), keeping the selection unless
    // the text is a new one.
    function moveWindow(topLine: number, keepSelection = true): void {
      const focused = keepSelection && document.activeElement === area;
      const selection = keepSelection ? (state.awaySelection ?? (focused ? selectionNow() : null)) : null;
      const first = Math.floor(topLine) - MARGIN_LINES;
      const end = Math.ceil(topLine + visibleLines()) + MARGIN_LINES;
      showWindow(lineWindow(state.starts, state.text.length, first, end));
      measureLineHeight();
      place();
      fitWidth();
      if (state.allSelected) {
        area.select();
      } else if (selection !== null) {
        restoreSelection(selection);
      }
    }

    function restoreSelection(selection: Selection): void {
      const { from, to } = state.window;
      if (selection.start >= from && selection.end <= to) {
        area.setSelectionRange(selection.start - from, selection.end - from, selection.direction);
        state.awaySelection = null;
      } else {
        state.awaySelection = selection;
      }
    }

    function visibleRange(): [number, number] {
      const top = topLineAt(frame.scrollTop);
      return [Math.floor(top), Math.ceil(top + visibleLines())];
    }

    function onScroll(): void {
      const [first, end] = visibleRange();
      const { window } = state;
      const nearTop = window.first > 0 && first < window.first + GUARD_LINES;
      const nearEnd = window.end < lines() && end > window.end - GUARD_LINES;
      if (nearTop || nearEnd) moveWindow(topLineAt(frame.scrollTop));
      else if (scaled()) place();
    }

    // Scrolls so that `line` is in the middle of the view and the window holds it.
    function bringLineIntoView(line: number): void {
      frame.scrollTop = scrollTopFor(Math.max(0, line - visibleLines() / 2));
      moveWindow(topLineAt(frame.scrollTop));
    }

    function revealAwaySelection(): void {
      const selection = state.awaySelection;
      if (selection === null) return;
      bringLineIntoView(lineOfOffset(state.starts, selection.end));
      if (state.awaySelection !== null) {
        // The selection is taller than a window: keep its end, where typing goes on.
        const caret = { start: selection.end, end: selection.end, direction: "none" as const };
        state.awaySelection = null;
        restoreSelection(caret);
      }
    }

    function commit(text: string, edit: TextEdit | null): void {
      state.text = text;
      if (edit !== null) {
        state.undo.push(edit);
        if (state.undo.length > HISTORY_LENGTH) state.undo.shift();
        state.redo = [];
      }
      onTextRef.current(text);
    }

    // Takes one edit back (or redoes it) and shows the caret after the text it puts in place.
    function stepHistory(from: TextEdit[], to: TextEdit[], invert: boolean): void {
      const recorded = from.pop();
      if (recorded === undefined) return;
      to.push(recorded);
      const edit = invert ? invertEdit(recorded) : recorded;
      state.allSelected = false;
      state.text = applyEdit(state.text, edit);
      state.starts = lineStarts(state.text);
      onTextRef.current(state.text);
      const caret = edit.at + edit.inserted.length;
      state.awaySelection = { start: caret, end: caret, direction: "none" };
      revealAwaySelection();
    }

    // The whole text replaced, as when typing over a select-all.
    function replaceAll(text: string): void {
      state.allSelected = false;
      state.awaySelection = null;
      state.starts = lineStarts(text);
      commit(text, diffText(state.text, text));
      if (state.starts.length > MAX_WINDOW_LINES) {
        const caret = text.length;
        state.awaySelection = { start: caret, end: caret, direction: "none" };
        bringLineIntoView(state.starts.length - 1);
      } else {
        showWindow(lineWindow(state.starts, text.length, 0, state.starts.length));
        place();
        fitWidth();
        area.setSelectionRange(text.length, text.length);
      }
    }

    function onInput(): void {
      if (state.allSelected) {
        // The whole window was selected, so what the text area holds now is what replaced everything.
        replaceAll(area.value);
        return;
      }
      state.awaySelection = null;
      const windowText = area.value;
      const edit = diffText(state.windowText, windowText, state.window.from);
      const next = replaceWindowText(state.starts, state.window, windowText);
      state.starts = next.starts;
      state.window = next.window;
      state.windowText = windowText;
      commit(state.head + windowText + state.tail, edit);
      if (state.window.end - state.window.first > MAX_WINDOW_LINES) {
        state.awaySelection = selectionNow();
        revealAwaySelection();
      } else {
        place();
        fitWidth();
        afterCaretMoved();
      }
    }

    // With the scroll height scaled down, the browser's own scrolling to the caret goes astray (it does
    // not know the text area moves as the frame scrolls), so the caret is brought into view here.
    function keepCaretInView(): void {
      if (!scaled() || state.awaySelection !== null || document.activeElement !== area) return;
      const caret = state.window.from + (area.selectionDirection === "backward" ? area.selectionStart : area.selectionEnd);
      const line = lineOfOffset(state.starts, caret);
      const top = topLineAt(frame.scrollTop);
      const visible = Math.floor(visibleLines());
      if (line >= top && line < top + visible) return;
      frame.scrollTop = scrollTopFor(line < top ? line : line + 1 - visible);
      moveWindow(topLineAt(frame.scrollTop));
    }

    function afterCaretMoved(): void {
      if (scaled()) requestAnimationFrame(() => stateRef.current === state && keepCaretInView());
    }

    // The text area itself never scrolls, so it cannot page: the caret moves a view's height, keeping
    // its column, and the view follows.
    function movePage(direction: 1 | -1, extend: boolean): void {
      const selection = state.awaySelection ?? selectionNow();
      const backward = selection.direction === "backward";
      const caret = backward ? selection.start : selection.end;
      const anchor = backward ? selection.end : selection.start;
      const page = Math.max(1, Math.floor(visibleLines()) - 1);
      const line = lineOfOffset(state.starts, caret);
      const target = Math.max(0, Math.min(lines() - 1, line + direction * page));
      const lineEnd = target + 1 < lines() ? state.starts[target + 1] - 1 : state.text.length;
      const offset = Math.min(state.starts[target] + (caret - state.starts[line]), lineEnd);
      state.awaySelection = extend
        ? { start: Math.min(anchor, offset), end: Math.max(anchor, offset), direction: offset < anchor ? "backward" : "forward" }
        : { start: offset, end: offset, direction: "none" };
      frame.scrollTop = scrollTopFor(Math.max(0, topLineAt(frame.scrollTop) + direction * page));
      moveWindow(topLineAt(frame.scrollTop));
      if (state.awaySelection !== null) revealAwaySelection();
    }

    function jumpTo(offset: number): void {
      state.allSelected = false;
      state.awaySelection = { start: offset, end: offset, direction: "none" };
      revealAwaySelection();
    }

    function onKeyDown(event: KeyboardEvent): void {
      const command = event.ctrlKey || event.metaKey;
      const key = event.key;
      if (key === "Control" || key === "Shift" || key === "Alt" || key === "Meta") return;
      const letter = key.toLowerCase();
      if (command && !event.altKey && letter === "a") {
        event.preventDefault();
        state.allSelected = true;
        state.awaySelection = null;
        area.select();
        return;
      }
      const undo = command && !event.altKey && letter === "z" && !event.shiftKey;
      const redo = command && !event.altKey && ((letter === "z" && event.shiftKey) || letter === "y");
      if (undo || redo) {
        event.preventDefault();
        if (undo) stepHistory(state.undo, state.redo, true);
        else stepHistory(state.redo, state.undo, false);
        return;
      }
      if (command && !event.shiftKey && (key === "Home" || key === "End")) {
        event.preventDefault();
        jumpTo(key === "Home" ? 0 : state.text.length);
        return;
      }
      if (state.allSelected) {
        // Keys that edit or copy act on the whole text (see onInput, onCopy); anything else, such as
        // moving the caret, ends the select-all.
        const edits = key.length === 1 || key === "Backspace" || key === "Delete" || key === "Enter";
        if (edits) return;
        state.allSelected = false;
      }
      if (!command && !event.altKey && (key === "PageDown" || key === "PageUp")) {
        event.preventDefault();
        movePage(key === "PageDown" ? 1 : -1, event.shiftKey);
        return;
      }
      revealAwaySelection();
      afterCaretMoved();
    }

    function onCopy(event: ClipboardEvent, cut: boolean): void {
      if (!state.allSelected || event.clipboardData === null) return;
      event.preventDefault();
      event.clipboardData.setData("text/plain", state.text);
      if (cut) replaceAll("");
    }

    // Undo and redo from the context menu.
    function onBeforeInput(event: InputEvent): void {
      if (event.inputType !== "historyUndo" && event.inputType !== "historyRedo") return;
      event.preventDefault();
      if (event.inputType === "historyUndo") stepHistory(state.undo, state.redo, true);
      else stepHistory(state.redo, state.undo, false);
    }

    // A paste from the context menu goes where the selection is, also when it was scrolled away.
    function onPaste(): void {
      if (!state.allSelected) revealAwaySelection();
    }

    function onPointerDown(): void {
      state.allSelected = false;
      state.awaySelection = null;
    }

    return { moveWindow, onScroll, onInput, onBeforeInput, onKeyDown, onCopy, onPaste, onPointerDown };
  }

  // Added by hand: not every engine has an onbeforeinput property, by which the renderer would know
  // the event's name.
  useLayoutEffect(() => {
    const area = areaRef.current!;
    const listener = (event: Event) => stateRef.current !== null && editor().onBeforeInput(event as InputEvent);
    area.addEventListener("beforeinput", listener);
    return () => area.removeEventListener("beforeinput", listener);
  }, []);

  const ready = () => stateRef.current !== null;
  return (
    <div class="payload-window" ref={frameRef} onScroll={() => ready() && editor().onScroll()}>
      <div class="payload-window-space" ref={spaceRef}>
        <textarea
          ref={areaRef}
          aria-labelledby={labelledBy}
          wrap="off"
          spellcheck={false}
          autocapitalize="off"
          autocorrect="off"
          onInput={() => ready() && editor().onInput()}
          onKeyDown={(event) => ready() && editor().onKeyDown(event)}
          onCopy={(event) => ready() && editor().onCopy(event, false)}
          onCut={(event) => ready() && editor().onCopy(event, true)}
          onPaste={() => ready() && editor().onPaste()}
          onMouseDown={() => ready() && editor().onPointerDown()}
        />
      </div>
    </div>
  );
}
