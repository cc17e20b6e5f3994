// The Insert tab: the editor's payload and mode, a file being imported, and the submission with its
// progress, result and report.
import type { ClassRecord, InsertMode, InsertResult } from "../types";
import type { SettersOf } from "../areaState";
import type { InsertProgress, InsertReport } from "../logic/insertReport";
import { buildInsertTemplate } from "../logic/insertTemplate";

export interface InsertState {
  insertPayload: string;
  insertMode: InsertMode;
  importFileName: string;
  // The name of the file being read and converted for the editor, empty when none is.
  importReading: string;
  insertSubmitting: boolean;
  insertResult: InsertResult | null;
  insertError: string;
  // Objects per request when a batch is sent in chunks; the progress of a chunked run while it runs,
  // and its report after (logic/insertReport.ts).
  insertBatchSize: number;
  insertProgress: InsertProgress | null;
  insertReport: InsertReport | null;
}

export const INITIAL_INSERT: Readonly<InsertState> = Object.freeze({
  insertPayload: "",
  insertMode: "batch",
  importFileName: "",
  importReading: "",
  insertSubmitting: false,
  insertResult: null,
  insertError: "",
  insertBatchSize: 100,
  insertProgress: null,
  insertReport: null,
});

export type InsertSetters = SettersOf<InsertState>;

// A class became current: the editor starts from its template, in the mode chosen.
export function startInsertFor(set: InsertSetters, mode: InsertMode, cls: ClassRecord): void {
  set.setInsertPayload(buildInsertTemplate(mode, cls));
  set.setImportFileName("");
  set.setInsertResult(null);
  set.setInsertError("");
}

// What importFile needs of a chosen file (a browser File has both).
export interface ImportedFile {
  name: string;
  text(): Promise<string>;
}

export interface InsertActions {
  chooseInsertMode(mode: InsertMode): void;
  resetInsertTemplate(): void;
  importFile(file: ImportedFile): Promise<void>;
  submitInsert(): Promise<void>;
  chooseBatchSize(size: number): void;
  // Ends a chunked insert after the request in flight.
  cancelInsert(): void;
  // Puts the objects that failed in the last chunked insert, with their ids, in the editor.
  retryFailedObjects(): Promise<void>;
}
