import { describe, expect, it } from "vitest";
import { cancelledText, count, failureLines, reportErrorsText, ERRORS_SHOWN, newReport, progressText, recordAnswer, recordChunkFailure, NO_MESSAGE } from "./insertReport";

const objects = (from: number, count: number) => Array.from({ length: count }, (_, index) => ({ id: "o" + (from + index) }));

describe("the report of a chunked run", () => {
  it("numbers failed objects by their payload position over chunks, answers and whole failures", () => {
    const report = newReport(7, 0, false);
    recordAnswer(report, 0, objects(1, 3), [null, ["bad title"], null]);
    recordChunkFailure(report, 3, objects(4, 2), "Weaviate returned 503 Service Unavailable");
    // The answer is short by one: the object it does not mention was not stored.
    recordAnswer(report, 5, objects(6, 2), [["a", "b"]]);
    expect(report.failures).toStrictEqual([
      { position: 2, message: "bad title" },
      { position: 4, message: "Weaviate returned 503 Service Unavailable" },
      { position: 5, message: "Weaviate returned 503 Service Unavailable" },
      { position: 6, message: "a; b" },
      { position: 7, message: NO_MESSAGE },
    ]);
    expect(report.failedObjects).toStrictEqual([{ id: "o2" }, { id: "o4" }, { id: "o5" }, { id: "o6" }, { id: "o7" }]);
    expect(report.result).toStrictEqual({
      success: 2,
      failed: 5,
      errors: ["bad title", "Weaviate returned 503 Service Unavailable", "a", "b"],
    });
    expect(report.done).toBe(7);
  });

  it.each([
    [0, { shown: [], more: 0 }],
    [2, { shown: ["Object 1: m", "Object 2: m"], more: 0 }],
  ])("lists %i failures in full", (count, lines) => {
    const failures = Array.from({ length: count }, (_, index) => ({ position: index + 1, message: "m" }));
    expect(failureLines(failures)).toStrictEqual(lines);
  });

  it("shows the first 100 failures and counts the rest", () => {
    const failures = Array.from({ length: 250 }, (_, index) => ({ position: 2 * index + 1, message: "m" }));
    const { shown, more } = failureLines(failures);
    expect([shown.length, shown[0], shown[99], more]).toStrictEqual([100, "Object 1: m", "Object 199: m", 150]);
  });

  it.each([
    [{ done: 4200, total: 50000 }, "4,200 of 50,000 objects", "Cancelled after 4,200 of 50,000 objects."],
    [{ done: 0, total: 101 }, "0 of 101 objects", "Cancelled after 0 of 101 objects."],
    [{ done: 999, total: 1000 }, "999 of 1,000 objects", "Cancelled after 999 of 1,000 objects."],
    [{ done: 100000, total: 1234567 }, "100,000 of 1,234,567 objects", "Cancelled after 100,000 of 1,234,567 objects."],
  ])("words the progress %j", (progress, running, cancelled) => {
    expect([progressText(progress), cancelledText(progress)]).toStrictEqual([running, cancelled]);
  });

  it.each([
    [1, "m1"],
    [3, "m1\nm2\nm3"],
    [ERRORS_SHOWN, Array.from({ length: ERRORS_SHOWN }, (_, index) => "m" + (index + 1)).join("\n")],
    [ERRORS_SHOWN + 1, Array.from({ length: ERRORS_SHOWN }, (_, index) => "m" + (index + 1)).join("\n") + "\nand 1 more"],
    [ERRORS_SHOWN + 98_765, Array.from({ length: ERRORS_SHOWN }, (_, index) => "m" + (index + 1)).join("\n") + "\nand 98,765 more"],
  ])("writes %i messages one a line, the first ones only of very many", (total, text) => {
    expect(reportErrorsText(Array.from({ length: total }, (_, index) => "m" + (index + 1)))).toBe(text);
  });

  it.each([0, 7, 12, 999, 1000, 65536, 100000, 1234567, 1e9])("groups the digits of %i as en-US does", (value) => {
    expect(count(value)).toBe(value.toLocaleString("en-US"));
  });
});
