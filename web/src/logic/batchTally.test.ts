import { describe, expect, it } from "vitest";
import { tallyBatchAnswer } from "./batchTally";

const failed = (...messages: unknown[]) => ({
  result: { status: "FAILED", errors: { error: messages.map((message) => ({ message })) } },
});

describe("tallyBatchAnswer", () => {
  it.each([
    ["one stored, one failed with messages m1, empty, m2", [{ result: { status: "SUCCESS" } }, failed("m1", "", "m2")], 1, 1, ["m1", "m2"]],
    ["an empty answer", [], 0, 0, []],
    ["PENDING and any other status count as failed", [{ result: { status: "PENDING" } }, { result: { status: "success" } }], 0, 2, []],
    ["an entry without result fails without a message", [{ id: "x" }, { result: null }, 7, "text"], 0, 4, []],
    ["errors of a SUCCESS entry are not read", [{ result: { status: "SUCCESS", errors: { error: [{ message: "m" }] } } }], 1, 0, []],
    ["messages in answer order, absent ones skipped", [failed("a", null, false, 0), failed(undefined, "b")], 0, 2, ["a", "b"]],
    ["a malformed error list adds no message", [{ result: { errors: { error: "boom" } } }, { result: { errors: [{ message: "m" }] } }], 0, 2, []],
    ["a message that is not a text is shown as JSON", [failed({ code: 1 }, 42)], 0, 1, ['{"code":1}', "42"]],
  ])("%s", (_name, answer, success, failedCount, errors) => {
    expect(tallyBatchAnswer(answer)).toStrictEqual({ success, failed: failedCount, errors });
  });

  it.each([
    ["an object", { error: [{ message: "x" }] }, "not a list of results"],
    ["a number", 3, "not a list of results"],
    ["null", null, "not a list of results"],
    ["a list with a null entry", [{ result: { status: "SUCCESS" } }, null], "result 2 is null"],
  ])("refuses %s with a clear message", (_name, answer, fragment) => {
    expect(() => tallyBatchAnswer(answer)).toThrow(fragment);
  });
});
