// Counting a batch answer: one entry per object sent, stored when its result's status is "SUCCESS",
// failed otherwise, with the database's messages for the failed ones in answer order.
import type { InsertResult } from "../types";
import { isPresent } from "./insertPayload";

export const BATCH_ANSWER_NOT_LIST = "Weaviate returned an unexpected batch answer: not a list of results.";

// One entry of the answer: null when stored, else the messages it failed with (maybe none).
export type EntryOutcome = string[] | null;

function field(value: unknown, name: string): unknown {
  return typeof value === "object" && value !== null ? (value as Record<string, unknown>)[name] : undefined;
}

export function batchOutcomes(answer: unknown): EntryOutcome[] {
  if (!Array.isArray(answer)) throw new Error(BATCH_ANSWER_NOT_LIST);
  return answer.map((entry: unknown, index) => {
    if (entry === null) throw new Error("Weaviate returned an unexpected batch answer: result " + (index + 1) + " is null.");
    const result = field(entry, "result");
    if (field(result, "status") === "SUCCESS") return null;
    const list = field(field(result, "errors"), "error");
    if (!Array.isArray(list)) return [];
    return list
      .map((error) => field(error, "message"))
      .filter(isPresent)
      .map((message) => (typeof message === "string" ? message : JSON.stringify(message)));
  });
}

export function tallyOutcomes(outcomes: readonly EntryOutcome[]): InsertResult {
  const tally: InsertResult = { success: 0, failed: 0, errors: [] };
  for (const outcome of outcomes) {
    if (outcome === null) tally.success++;
    else {
      tally.failed++;
      tally.errors.push(...outcome);
    }
  }
  return tally;
}

export function tallyBatchAnswer(answer: unknown): InsertResult {
  return tallyOutcomes(batchOutcomes(answer));
}
