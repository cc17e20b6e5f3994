// Line bookkeeping for an editor that shows only a window of a very large text: where each line
// starts, which stretch of the text a window of lines covers, and how an edit inside the window
// moves the lines after it. Lines are separated by line feeds; a text of n line feeds has n + 1 lines.

const LF = "\n";

// The offset of the first character of every line, in order; the first is always 0. One pass over the
// text (it can be tens of megabytes), the list growing as needed.
export function lineStarts(text: string): Uint32Array {
  let starts = new Uint32Array(16);
  let count = 1;
  for (let at = text.indexOf(LF); at >= 0; at = text.indexOf(LF, at + 1)) {
    if (count === starts.length) {
      const grown = new Uint32Array(count * 2);
      grown.set(starts);
      starts = grown;
    }
    starts[count++] = at + 1;
  }
  return starts.slice(0, count);
}

// The lines first .. end - 1 of the text: their text runs from `from` to `to`, without the line feed
// that ends the last of them.
export interface LineWindow {
  first: number;
  end: number;
  from: number;
  to: number;
}

export function lineWindow(starts: Uint32Array, textLength: number, first: number, end: number): LineWindow {
  const lines = starts.length;
  const start = Math.max(0, Math.min(first, lines - 1));
  const stop = Math.max(start + 1, Math.min(end, lines));
  return { first: start, end: stop, from: starts[start], to: stop < lines ? starts[stop] - 1 : textLength };
}

// The line that holds character `offset` (an offset at a line's end belongs to that line).
export function lineOfOffset(starts: Uint32Array, offset: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >>> 1;
    if (starts[middle] <= offset) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The line starts after the window's text was replaced by `replacement`: the lines before the window
// keep their offsets, the window's lines are read from the replacement, and every later line moves by
// the change in length. Returns the new starts and the window, which now ends where the replacement does.
export function replaceWindowText(
  starts: Uint32Array,
  window: LineWindow,
  replacement: string,
): { starts: Uint32Array; window: LineWindow } {
  const inner = lineStarts(replacement);
  const after = starts.length - window.end;
  const next = new Uint32Array(window.first + inner.length + after);
  next.set(starts.subarray(0, window.first));
  for (let line = 0; line < inner.length; line++) next[window.first + line] = window.from + inner[line];
  const shift = replacement.length - (window.to - window.from);
  const firstAfter = window.first + inner.length;
  for (let line = 0; line < after; line++) next[firstAfter + line] = starts[window.end + line] + shift;
  return {
    starts: next,
    window: { first: window.first, end: firstAfter, from: window.from, to: window.from + replacement.length },
  };
}

// The offset `count` lines below (or, negative, above) `offset`, in the same column where that line is
// long enough and at its end otherwise; clamped to the first and last line.
export function offsetLinesAway(starts: Uint32Array, textLength: number, offset: number, count: number): number {
  const line = lineOfOffset(starts, offset);
  const target = Math.max(0, Math.min(starts.length - 1, line + count));
  const lineEnd = target + 1 < starts.length ? starts[target + 1] - 1 : textLength;
  return Math.min(starts[target] + (offset - starts[line]), lineEnd);
}
