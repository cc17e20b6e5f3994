// Reading CSV text into records (lists of cell texts). The rules are deliberately simple and total:
// any text is read without an error.
//  - A double quote outside quotes opens a quoted stretch anywhere in a cell (also in its middle);
//    inside, a doubled quote stands for one quote and any other quote closes the stretch. Quotes
//    themselves are never kept, and a quote that never closes runs to the end of the text.
//  - A comma outside quotes ends the cell; a line feed, a carriage return, or CR LF ends the record.
//  - A line that yields no cell at all (empty, or only an empty quoted cell) is skipped.
//
// Large files are the common case (spreadsheet exports), so the reader scans with charCodeAt and
// indexOf and takes cells as slices of the source text instead of building them a character at a time.
// It reads in steps of about `stepChars` characters, each ending at a record's end outside quotes, so
// that nothing of a cell or of the quoting is carried across a pause.
import { allAtOnce, STEP_CHARS, type Steps } from "./insertSteps";

const QUOTE = 0x22;
const COMMA = 0x2c;
const LF = 0x0a;
const CR = 0x0d;

// Called with each complete record in order; returning false stops the reading.
export type RecordSink = (cells: string[]) => boolean | void;

export function* csvRecordSteps(text: string, sink: RecordSink, stepChars: number = STEP_CHARS): Steps<void> {
  const length = text.length;
  let stepEnd = stepChars;
  let record: string[] = [];
  // The cell being read: `pieces` holds what quoted stretches added, `runStart` where the current
  // unquoted run of the source began. The cell text is pieces + text[runStart, position).
  let pieces = "";
  let runStart = 0;
  let position = 0;

  while (position < length) {
    const code = text.charCodeAt(position);
    if (code > QUOTE && code !== COMMA) {
      position++;
      continue;
    }
    if (code === COMMA) {
      record.push(pieces === "" ? text.slice(runStart, position) : pieces + text.slice(runStart, position));
      pieces = "";
      runStart = ++position;
    } else if (code === LF || code === CR) {
      const next = code === CR && text.charCodeAt(position + 1) === LF ? position + 2 : position + 1;
      if (pieces !== "" || position > runStart || record.length > 0) {
        record.push(pieces === "" ? text.slice(runStart, position) : pieces + text.slice(runStart, position));
        if (sink(record) === false) return;
        record = [];
      }
      pieces = "";
      runStart = position = next;
      if (position >= stepEnd && position < length) {
        yield;
        stepEnd = position + stepChars;
      }
    } else if (code === QUOTE) {
      pieces += text.slice(runStart, position);
      // Inside quotes everything up to the closing quote belongs to the cell, separators included.
      let from = position + 1;
      for (;;) {
        const close = text.indexOf('"', from);
        if (close < 0) {
          pieces += text.slice(from);
          from = length;
          break;
        }
        if (text.charCodeAt(close + 1) === QUOTE) {
          pieces += text.slice(from, close + 1);
          from = close + 2;
          continue;
        }
        pieces += text.slice(from, close);
        from = close + 1;
        break;
      }
      runStart = position = from;
    } else {
      position++;
    }
  }
  if (pieces !== "" || length > runStart || record.length > 0) {
    record.push(pieces + text.slice(runStart, length));
    sink(record);
  }
}

// Every record of the text, in order.
export function csvRecords(text: string): string[][] {
  const records: string[][] = [];
  allAtOnce(
    csvRecordSteps(text, (cells) => {
      records.push(cells);
    }, Infinity),
  );
  return records;
}
