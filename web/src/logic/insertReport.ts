// The account of a batch sent in chunks: what is done while it runs, and at the end the tally over all
// chunks with every failed object named by its 1-based position in the payload.
import type { InsertResult, JsonValue } from "../types";
import type { EntryOutcome } from "./batchTally";

export const FAILURES_SHOWN = 100;
// Lines of the block of messages after a run in chunks: laying out a hundred thousand lines holds the
// page for about a second.
export const ERRORS_SHOWN = 1000;
export const NO_MESSAGE = "Weaviate gave no message";

export interface InsertProgress {
  done: number;
  total: number;
}

export interface ObjectFailure {
  position: number;
  message: string;
}

export interface InsertReport {
  result: InsertResult;
  // In payload order, with the objects as sent (ids included) for "Retry failed objects".
  failures: ObjectFailure[];
  failedObjects: JsonValue[];
  objectsForm: boolean;
  // Objects that got an id for this run (the editor text holds them since).
  idsAdded: number;
  done: number;
  total: number;
  cancelled: boolean;
}

export function newReport(total: number, idsAdded: number, objectsForm: boolean): InsertReport {
  return {
    result: { success: 0, failed: 0, errors: [] },
    failures: [],
    failedObjects: [],
    objectsForm,
    idsAdded,
    done: 0,
    total,
    cancelled: false,
  };
}

function recordFailure(report: InsertReport, position: number, object: JsonValue, message: string): void {
  report.result.failed++;
  report.failures.push({ position, message });
  report.failedObjects.push(object);
}

// A chunk answered: `start` is the 0-based payload position of its first object.
export function recordAnswer(report: InsertReport, start: number, objects: readonly JsonValue[], outcomes: readonly EntryOutcome[]): void {
  objects.forEach((object, index) => {
    const outcome: EntryOutcome | undefined = outcomes[index];
    if (outcome === null) {
      report.result.success++;
      return;
    }
    // An object the answer does not mention was not stored either.
    const messages = outcome ?? [];
    report.result.errors.push(...messages);
    recordFailure(report, start + index + 1, object, messages.length > 0 ? messages.join("; ") : NO_MESSAGE);
  });
  report.done += objects.length;
}

// A chunk whose request failed as a whole (after its retries): every object of it failed with the message.
export function recordChunkFailure(report: InsertReport, start: number, objects: readonly JsonValue[], message: string): void {
  report.result.errors.push(message);
  objects.forEach((object, index) => recordFailure(report, start + index + 1, object, message));
  report.done += objects.length;
}

// A count with its thousands grouped, "50,000" (toLocaleString takes milliseconds the first time,
// which a progress drawn a thousand times does not need).
export function count(value: number): string {
  return String(value).replace(/\B(?=(\d{3})+$)/g, ",");
}

export function progressText({ done, total }: InsertProgress): string {
  return count(done) + " of " + count(total) + " objects";
}

export function cancelledText({ done, total }: InsertProgress): string {
  return "Cancelled after " + count(done) + " of " + count(total) + " objects.";
}

export function failureLines(failures: readonly ObjectFailure[]): { shown: string[]; more: number } {
  return {
    shown: failures.slice(0, FAILURES_SHOWN).map((failure) => "Object " + failure.position + ": " + failure.message),
    more: Math.max(0, failures.length - FAILURES_SHOWN),
  };
}

// The block of messages of a run in chunks: the first ERRORS_SHOWN, one a line, then how many more.
export function reportErrorsText(errors: readonly string[]): string {
  const shown = errors.slice(0, ERRORS_SHOWN).join("\n");
  const more = errors.length - ERRORS_SHOWN;
  return more > 0 ? shown + "\nand " + count(more) + " more" : shown;
}
