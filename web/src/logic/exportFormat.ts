// Writing exported objects as file text, one page of records at a time, and the file's name.
//
// Every format holds the records in the REST listing's form ({class, id, properties, ...}).
// - JSON Lines: each record as compact JSON on a line of its own, LF-terminated.
// - JSON array: the same records as one array, one record a line.
// - CSV (RFC 4180, CRLF line ends): a header row, then `id`, the class's properties in schema order and,
//   with vectors, one column for the class's vector ("vector") or one for each named vector
//   ("vectors.<name>", the member the REST record keeps it in). Text is written as it is, but for a
//   leading "'" where a spreadsheet would take it for a formula; numbers and booleans in their JSON
//   form; nested objects, lists, references and vectors as compact JSON text; a property the object
//   lacks (or null) leaves its cell empty. The CSV import reads each of these forms back.
import type { ClassRecord } from "../types";
import { namedVectorsOf, propertiesOf } from "./schema";
import { memberOf } from "./records";
import { guardedCell } from "./csvFormula";

// A format is named by its file's extension.
export type ExportFormat = "json" | "jsonl" | "csv";

export const EXPORT_FORMATS: readonly { format: ExportFormat; label: string }[] = [
  { format: "json", label: "JSON array" },
  { format: "jsonl", label: "JSON Lines" },
  { format: "csv", label: "CSV" },
];

export const MEDIA_TYPES: Readonly<Record<ExportFormat, string>> = {
  json: "application/json",
  jsonl: "application/x-ndjson",
  csv: "text/csv",
};

const two = (n: number) => String(n).padStart(2, "0");

// "Article-2027-01-02.csv": the class and the local date of `now`. The class name comes from the
// server: what is not a letter, a digit, "_" or "-" (a path separator, a dot, a control character)
// becomes "_", so the proposed name is always one plain file name.
export function exportFileName(className: string, format: ExportFormat, now: Date): string {
  const date = now.getFullYear() + "-" + two(now.getMonth() + 1) + "-" + two(now.getDate());
  return className.replace(/[^\p{L}\p{N}_-]/gu, "_") + "-" + date + "." + format;
}

// Where a CSV column takes its value from a record.
export interface CsvColumn {
  header: string;
  read(record: ExportRecord): unknown;
}

export type ExportRecord = Readonly<Record<string, unknown>>;

// id, the properties in schema order, then the vector columns when vectors are exported.
export function csvColumnsOf(cls: ClassRecord | undefined, withVectors: boolean): CsvColumn[] {
  const columns: CsvColumn[] = [{ header: "id", read: (record) => record.id }];
  for (const property of propertiesOf(cls)) {
    const name = property.name;
    if (typeof name === "string" && name !== "") {
      columns.push({ header: name, read: (record) => memberOf(record.properties, name) });
    }
  }
  if (!withVectors) return columns;
  const named = namedVectorsOf(cls);
  if (named.length === 0) return [...columns, { header: "vector", read: (record) => record.vector }];
  return [
    ...columns,
    ...named.map(({ name }) => ({ header: "vectors." + name, read: (record: ExportRecord) => memberOf(record.vectors, name) })),
  ];
}

// A field quoted when it holds a quote, a comma or a line break, its quotes doubled.
export function csvField(text: string): string {
  return /[",\r\n]/.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

// Text guarded against formulas (csvFormula.ts); numbers and booleans in their JSON form, which no
// spreadsheet runs; lists, objects and vectors as compact JSON, which the import reads back.
export function csvCell(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return csvField(guardedCell(value));
  return csvField(JSON.stringify(value));
}

const CRLF = "\r\n";

export function csvHeaderLine(columns: readonly CsvColumn[]): string {
  return columns.map((column) => csvField(guardedCell(column.header))).join(",") + CRLF;
}

export function csvRecordLine(record: ExportRecord, columns: readonly CsvColumn[]): string {
  return columns.map((column) => csvCell(column.read(record))).join(",") + CRLF;
}

export function jsonLine(record: ExportRecord): string {
  return JSON.stringify(record) + "\n";
}

// Turns pages of records into pieces of the file: the opening, one piece per page, the closing.
export interface ExportWriter {
  start(): string;
  page(records: readonly ExportRecord[]): string;
  end(): string;
}

export function exportWriter(format: ExportFormat, cls: ClassRecord | undefined, withVectors: boolean): ExportWriter {
  switch (format) {
    case "jsonl":
      return { start: () => "", page: (records) => records.map(jsonLine).join(""), end: () => "" };
    case "csv": {
      const columns = csvColumnsOf(cls, withVectors);
      return {
        start: () => csvHeaderLine(columns),
        page: (records) => records.map((record) => csvRecordLine(record, columns)).join(""),
        end: () => "",
      };
    }
    case "json": {
      let written = 0;
      return {
        start: () => "[",
        page: (records) =>
          records.map((record) => (written++ === 0 ? "\n" : ",\n") + JSON.stringify(record)).join(""),
        end: () => (written === 0 ? "]\n" : "\n]\n"),
      };
    }
  }
}

// The file, gathered piece by piece: pieces of text are folded into a Blob now and then, so the text
// read so far leaves the script's heap instead of growing into one giant string.
export class FilePieces {
  private readonly folded: Blob[] = [];
  private pending: string[] = [];
  private pendingLength = 0;

  constructor(
    private readonly type: string,
    private readonly foldAt = 1 << 18,
  ) {}

  add(text: string): void {
    if (text === "") return;
    this.pending.push(text);
    this.pendingLength += text.length;
    if (this.pendingLength >= this.foldAt) this.fold();
  }

  private fold(): void {
    this.folded.push(new Blob(this.pending));
    this.pending = [];
    this.pendingLength = 0;
  }

  blob(): Blob {
    this.fold();
    return new Blob(this.folded, { type: this.type });
  }
}
