import { describe, expect, it } from "vitest";
import { HISTORY_LIMIT, runTitle, withRun, type GraphqlRun } from "./consoleHistory";

const run = (n: number): GraphqlRun => ({ query: "q" + n, status: "200", at: n });

function historyOf(count: number): GraphqlRun[] {
  let history: GraphqlRun[] = [];
  for (let n = 1; n <= count; n++) history = withRun(history, run(n));
  return history;
}

describe("the history", () => {
  it.each([
    [1, [1]],
    [3, [3, 2, 1]],
    [HISTORY_LIMIT, Array.from({ length: HISTORY_LIMIT }, (_, i) => HISTORY_LIMIT - i)],
    [HISTORY_LIMIT + 1, Array.from({ length: HISTORY_LIMIT }, (_, i) => HISTORY_LIMIT + 1 - i)],
    [HISTORY_LIMIT + 7, Array.from({ length: HISTORY_LIMIT }, (_, i) => HISTORY_LIMIT + 7 - i)],
  ])("after %i runs holds the newest first: %j", (count, ats) => {
    expect(historyOf(count).map((entry) => entry.at)).toStrictEqual(ats);
  });

  it("keeps the last fifty", () => {
    expect(HISTORY_LIMIT).toBe(50);
  });

  it("leaves the history it was given as it was", () => {
    const before = historyOf(HISTORY_LIMIT);
    const copy = [...before];
    withRun(before, run(99));
    expect(before).toStrictEqual(copy);
  });

  it.each([
    [{ method: "POST", path: "/v1/objects", body: "{}", status: "200", at: 0 }, "POST /v1/objects"],
    [{ query: "{\n  Get { A { x } }\n}", status: "200", at: 0 }, "{"],
    [{ query: "\n\n   { Get { A { x } } }  \n", status: "200", at: 0 }, "{ Get { A { x } } }"],
    [{ query: "", status: "failed", at: 0 }, ""],
  ] as const)("calls %j %j", (entry, title) => {
    expect(runTitle(entry)).toBe(title);
  });
});
