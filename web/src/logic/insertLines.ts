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

// The line starts of pieces that are joined by `separator`, which holds one line feed: the line after
// it starts inside the separator, before the next piece.
export class JoinedLineStarts {
  private readonly pieces: Uint32Array[] = [];
  private readonly offsets: number[] = [];
  private length = 0;
  private readonly afterBreak: number;

  constructor(private readonly separator: string) {
    this.afterBreak = separator.indexOf("\n") + 1;
  }

  add(piece: string): void {
    if (this.pieces.length > 0) this.length += this.separator.length;
    this.pieces.push(lineStarts(piece));
    this.offsets.push(this.length);
    this.length += piece.length;
  }

  starts(): Uint32Array {
    const starts = new Uint32Array(this.pieces.reduce((lines, piece) => lines + piece.length, 0));
    let line = 0;
    this.pieces.forEach((piece, index) => {
      const offset = this.offsets[index];
      starts[line++] = index === 0 ? 0 : offset - this.separator.length + this.afterBreak;
      for (let inner = 1; inner < piece.length; inner++) starts[line++] = offset + piece[inner];
    });
    return starts;
  }
}
