// The behaviour of the windowed editor (see WindowedTextArea): a text area that holds only the lines near
// the view, inside a frame whose scroll height is that of the whole text. Scrolling moves the window;
// typing changes the window's text, which is joined with the text before and after it and handed up.
// Keys that reach beyond the window are handled here: select all (with copy and cut of the whole text),
// Ctrl+Home / Ctrl+End, Page Up / Page Down, typing after the caret was scrolled out of the window, and
// undo / redo (the browser's own history forgets the text area's edits whenever the window moves, and
// would go on to undo typing in other fields of the page).
import { type LineWindow, lineOfOffset, lineStarts, lineWindow, offsetLinesAway, replaceWindowText } from "../logic/textLines";
import { type TextEdit, applyEdit, diffText, invertEdit } from "../logic/textEdits";
import * as geometry from "../logic/editorGeometry";

// Lines kept above and below the visible ones, and how close the view may come to a window edge before
// the window moves.
const MARGIN_LINES = 200;
const GUARD_LINES = 50;
// A window that grew past this many lines (a large paste) is cut down around the caret.
const MAX_WINDOW_LINES = 4 * MARGIN_LINES + 400;
const FALLBACK_LINE_PX = 16;
const HISTORY_LENGTH = 500;

interface Selection {
  start: number;
  end: number;
  direction: "forward" | "backward" | "none";
}

// Keys that neither move the caret nor edit leave a select-all standing: a lone modifier, Escape, or a
// key the system could not name (a WebDriver key release arrives as "Unidentified").
const INERT_KEYS = new Set(["Control", "Shift", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "ScrollLock", "Escape", "Unidentified", "Dead", "Process"]);

const caretAt = (offset: number): Selection => ({ start: offset, end: offset, direction: "none" });

export interface WindowedEditor {
  // Shows a text from elsewhere (a template, an import) from its top; the text already shown is kept.
  // `known`: the text's line starts, when they were found already.
  show(text: string, known?: Uint32Array): void;
  dispose(): void;
}

export function createWindowedEditor(
  frame: HTMLElement,
  space: HTMLElement,
  area: HTMLTextAreaElement,
  onText: (text: string) => void,
): WindowedEditor {
  let text = "";
  // Counts the texts shown from elsewhere: work queued for one text is dropped once another is shown.
  let generation = 0;
  let starts = lineStarts(text);
  let shown: LineWindow = lineWindow(starts, 0, 0, 1);
  // The text before and after the window, and the window's text as last shown or typed: typing joins
  // the three without copying the whole text.
  let head = "";
  let tail = "";
  let windowText = "";
  let lineHeight = 0;
  // The selection, in offsets of the whole text, while it lies outside the window.
  let away: Selection | null = null;
  // Select all was pressed: the whole text is selected, not only the window.
  let allSelected = false;
  let undo: TextEdit[] = [];
  let redo: TextEdit[] = [];

  const lines = () => starts.length;
  const metrics = (): geometry.FrameMetrics => ({ lines: lines(), lineHeight: lineHeight || FALLBACK_LINE_PX, viewHeight: frame.clientHeight });
  const visibleLines = () => geometry.visibleLines(metrics());
  const scaled = () => geometry.isScaled(metrics());
  const topLine = () => geometry.topLineAt(metrics(), frame.scrollTop);
  const scrollToLine = (line: number) => (frame.scrollTop = geometry.scrollTopFor(metrics(), Math.max(0, line)));
  const focused = () => document.activeElement === area;

  function selectionNow(): Selection {
    const direction = (area.selectionDirection ?? "none") as Selection["direction"];
    return { start: shown.from + area.selectionStart, end: shown.from + area.selectionEnd, direction };
  }

  function place(): void {
    space.style.height = geometry.spaceHeight(metrics()) + "px";
    area.style.height = (shown.end - shown.first) * (lineHeight || FALLBACK_LINE_PX) + "px";
    area.style.top = geometry.areaTop(metrics(), shown.first, frame.scrollTop) + "px";
  }

  // Wide enough for the longest line of the window, so the frame (not the text area) scrolls sideways.
  function fitWidth(): void {
    area.style.width = "";
    const needed = area.scrollWidth;
    if (needed > area.clientWidth) area.style.width = needed + "px";
  }

  function showWindow(window: LineWindow): void {
    shown = window;
    head = text.slice(0, window.from);
    tail = text.slice(window.to);
    windowText = text.slice(window.from, window.to);
    area.value = windowText;
    if (lineHeight === 0) {
      area.style.height = "0px";
      lineHeight = area.scrollHeight / (window.end - window.first);
    }
    place();
    fitWidth();
  }

  function restoreSelection(selection: Selection): void {
    if (selection.start >= shown.from && selection.end <= shown.to) {
      area.setSelectionRange(selection.start - shown.from, selection.end - shown.from, selection.direction);
      away = null;
    } else {
      away = selection;
    }
  }

  // Shows the lines around the view, keeping the selection.
  function moveWindow(keepSelection = true): void {
    const selection = keepSelection ? (away ?? (focused() ? selectionNow() : null)) : null;
    const top = topLine();
    showWindow(lineWindow(starts, text.length, Math.floor(top) - MARGIN_LINES, Math.ceil(top + visibleLines()) + MARGIN_LINES));
    if (allSelected) area.select();
    else if (selection !== null) restoreSelection(selection);
  }

  function onScroll(): void {
    const top = topLine();
    const nearTop = shown.first > 0 && top < shown.first + GUARD_LINES;
    const nearEnd = shown.end < lines() && top + visibleLines() > shown.end - GUARD_LINES;
    if (nearTop || nearEnd) moveWindow();
    else if (scaled()) place();
  }

  // Brings a selection kept outside the window into the middle of the view.
  function revealAway(): void {
    const selection = away;
    if (selection === null) return;
    scrollToLine(lineOfOffset(starts, selection.end) - visibleLines() / 2);
    moveWindow();
    // A selection taller than a window keeps its end, where typing goes on.
    if (away !== null) restoreSelection(caretAt(selection.end));
  }

  function select(selection: Selection): void {
    allSelected = false;
    away = selection;
    revealAway();
  }

  function setText(next: string, edit: TextEdit | null): void {
    text = next;
    if (edit !== null) {
      undo.push(edit);
      if (undo.length > HISTORY_LENGTH) undo.shift();
      redo = [];
    }
    onText(next);
  }

  // Takes one edit back (or redoes it) and shows the caret after the text it puts in place.
  function stepHistory(back: boolean): void {
    const recorded = (back ? undo : redo).pop();
    if (recorded === undefined) return;
    (back ? redo : undo).push(recorded);
    const edit = back ? invertEdit(recorded) : recorded;
    text = applyEdit(text, edit);
    starts = lineStarts(text);
    onText(text);
    select(caretAt(edit.at + edit.inserted.length));
  }

  // The whole text replaced, as when typing over a select-all.
  function replaceAll(next: string): void {
    starts = lineStarts(next);
    setText(next, diffText(text, next));
    if (lines() > MAX_WINDOW_LINES) {
      select(caretAt(next.length));
    } else {
      allSelected = false;
      away = null;
      showWindow(lineWindow(starts, next.length, 0, lines()));
      area.setSelectionRange(next.length, next.length);
    }
  }

  // With the scroll height scaled down, the browser's own scrolling to the caret goes astray (it does
  // not know the text area moves as the frame scrolls), so the caret is brought into view here.
  function keepCaretInView(): void {
    if (!scaled() || away !== null || !focused()) return;
    const line = lineOfOffset(starts, shown.from + (area.selectionDirection === "backward" ? area.selectionStart : area.selectionEnd));
    const top = topLine();
    const visible = Math.floor(visibleLines());
    if (line >= top && line < top + visible) return;
    scrollToLine(line < top ? line : line + 1 - visible);
    moveWindow();
  }

  function afterCaretMoved(): void {
    const queuedFor = generation;
    if (scaled()) requestAnimationFrame(() => queuedFor === generation && keepCaretInView());
  }

  function onInput(): void {
    if (allSelected) {
      // The whole window was selected, so what the text area holds now is what replaced everything.
      replaceAll(area.value);
      return;
    }
    away = null;
    const typed = area.value;
    const edit = diffText(windowText, typed, shown.from);
    ({ starts, window: shown } = replaceWindowText(starts, shown, typed));
    windowText = typed;
    setText(head + typed + tail, edit);
    if (shown.end - shown.first > MAX_WINDOW_LINES) {
      select(selectionNow());
    } else {
      place();
      fitWidth();
      afterCaretMoved();
    }
  }

  // The text area itself never scrolls, so it cannot page: the caret moves a view's height, keeping
  // its column, and the view follows.
  function movePage(direction: 1 | -1, extend: boolean): void {
    const selection = away ?? selectionNow();
    const backward = selection.direction === "backward";
    const anchor = backward ? selection.end : selection.start;
    const page = Math.max(1, Math.floor(visibleLines()) - 1);
    const caret = offsetLinesAway(starts, text.length, backward ? selection.start : selection.end, direction * page);
    away = extend
      ? { start: Math.min(anchor, caret), end: Math.max(anchor, caret), direction: caret < anchor ? "backward" : "forward" }
      : caretAt(caret);
    scrollToLine(topLine() + direction * page);
    moveWindow();
    revealAway();
  }

  function onKeyDown(event: KeyboardEvent): void {
    const command = event.ctrlKey || event.metaKey;
    const { key, shiftKey, altKey } = event;
    if (INERT_KEYS.has(key)) return;
    const letter = key.toLowerCase();
    if (command && !altKey && letter === "a") {
      event.preventDefault();
      allSelected = true;
      away = null;
      area.select();
      return;
    }
    if (command && !altKey && (letter === "z" || letter === "y")) {
      event.preventDefault();
      stepHistory(letter === "z" && !shiftKey);
      return;
    }
    if (command && !shiftKey && (key === "Home" || key === "End")) {
      event.preventDefault();
      select(caretAt(key === "Home" ? 0 : text.length));
      return;
    }
    // Keys that edit or copy act on the whole text after a select-all (see onInput, onCopy); anything
    // else, such as moving the caret, ends it.
    if (allSelected && (key.length === 1 || key === "Backspace" || key === "Delete" || key === "Enter")) return;
    allSelected = false;
    if (!command && !altKey && (key === "PageDown" || key === "PageUp")) {
      event.preventDefault();
      movePage(key === "PageDown" ? 1 : -1, shiftKey);
      return;
    }
    revealAway();
    afterCaretMoved();
  }

  function onCopy(event: ClipboardEvent): void {
    if (!allSelected || event.clipboardData === null) return;
    event.preventDefault();
    event.clipboardData.setData("text/plain", text);
    if (event.type === "cut") replaceAll("");
  }

  // Undo and redo from the context menu.
  function onBeforeInput(event: InputEvent): void {
    if (event.inputType !== "historyUndo" && event.inputType !== "historyRedo") return;
    event.preventDefault();
    stepHistory(event.inputType === "historyUndo");
  }

  const stop = new AbortController();
  const listen = <K extends keyof HTMLElementEventMap>(target: HTMLElement, type: K, handler: (event: HTMLElementEventMap[K]) => void) =>
    target.addEventListener(type, handler, { signal: stop.signal });
  listen(frame, "scroll", onScroll);
  listen(area, "input", onInput);
  listen(area, "beforeinput", onBeforeInput);
  listen(area, "keydown", onKeyDown);
  listen(area, "copy", onCopy);
  listen(area, "cut", onCopy);
  // A paste from the context menu goes where the selection is, also when it was scrolled away.
  listen(area, "paste", () => {
    if (!allSelected) revealAway();
  });
  listen(area, "mousedown", () => {
    allSelected = false;
    away = null;
  });

  return {
    show(next, known) {
      if (generation > 0 && next === text) return;
      generation++;
      text = next;
      starts = known ?? lineStarts(next);
      away = null;
      allSelected = false;
      undo = [];
      redo = [];
      frame.scrollTop = 0;
      frame.scrollLeft = 0;
      moveWindow(false);
    },
    dispose: () => stop.abort(),
  };
}
