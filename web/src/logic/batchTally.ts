// Counting a batch answer: one entry per object sent, stored when its result's status is "SUCCESS",
// failed otherwise, with the database's messages for the failed ones in answer order.
import type { InsertResult } from "../types";
import { isPresent } from "./insertPayload";

export const BATCH_ANSWER_NOT_LIST = "Weaviate returned an unexpected batch answer: not a list of results.";

function field(value: unknown, name: string): unknown {
  return typeof value === "object" && value !== null ? (value as Record<string, unknown>)[name] : undefined;
}

export function tallyBatchAnswer(answer: unknown): InsertResult {
  if (!Array.isArray(answer)) throw new Error(BATCH_ANSWER_NOT_LIST);
  const tally: InsertResult = { success: 0, failed: 0, errors: [] };
  answer.forEach((entry: unknown, index) => {
    if (entry === null) throw new Error("Weaviate returned an unexpected batch answer: result " + (index + 1) + " is null.");
    const result = field(entry, "result");
    if (field(result, "status") === "SUCCESS") {
      tally.success++;
      return;
    }
    tally.failed++;
    const list = field(field(result, "errors"), "error");
    if (!Array.isArray(list)) return;
    for (const error of list) {
      const message = field(error, "message");
      if (isPresent(message)) tally.errors.push(typeof message === "string" ? message : JSON.stringify(message));
    }
  });
  return tally;
}
