// The line starts of a large text the insert writes into the editor, found piece by piece while the text
// is written in steps, and handed to the editor with it: the windowed editor would otherwise find them
// in one pass over tens of megabytes when it redraws with the text.
import { lineStarts } from "./textLines";

// The text last written with its line starts, until the editor takes it.
let written: { text: string; starts: Uint32Array } | null = null;

export function rememberLineStarts(text: string, starts: Uint32Array): void {
  written = { text, starts };
}

// The line starts of `text` when it is the text last written; whatever text the editor is given next
// ends what was kept.
export function takeLineStarts(text: string): Uint32Array | undefined {
  const kept = written;
  written = null;
  return kept !== null && kept.text === text ? kept.starts : undefined;
}

export interface JoinedLineStarts {
  // The next piece, in order.
  add(piece: string): void;
  // The line starts of all pieces added so far, joined.
  starts(): Uint32Array;
}

// The line starts of pieces that are joined by `separator`, which holds one line feed: the line after
// it starts inside the separator, before the next piece.
export function joinedLineStarts(separator: string): JoinedLineStarts {
  const pieces: Uint32Array[] = [];
  const offsets: number[] = [];
  const afterBreak = separator.indexOf("\n") + 1;
  let length = 0;
  return {
    add(piece) {
      if (pieces.length > 0) length += separator.length;
      pieces.push(lineStarts(piece));
      offsets.push(length);
      length += piece.length;
    },
    starts() {
      const starts = new Uint32Array(pieces.reduce((lines, piece) => lines + piece.length, 0));
      let line = 0;
      pieces.forEach((piece, index) => {
        const offset = offsets[index];
        starts[line++] = index === 0 ? 0 : offset - separator.length + afterBreak;
        for (let inner = 1; inner < piece.length; inner++) starts[line++] = offset + piece[inner];
      });
      return starts;
    },
  };
}
