import { describe, expect, it } from "vitest";
import { retryWaitMs, type TryOutcome } from "./insertRetry";

const status = (code: number, retryAfter: string | null = null): TryOutcome => ({ kind: "status", status: code, retryAfter });
const network: TryOutcome = { kind: "network" };

describe("retryWaitMs", () => {
  it.each([
    ["no answer, first failure", network, 1, 1000],
    ["no answer, second failure", network, 2, 2000],
    ["no answer, third failure", network, 3, 4000],
    ["no answer, fourth failure: given up", network, 4, null],
    ["500", status(500), 1, 1000],
    ["502", status(502), 2, 2000],
    ["503", status(503), 3, 4000],
    ["504", status(504), 1, 1000],
    ["503 after three retries", status(503), 4, null],
    ["429 without Retry-After", status(429), 2, 2000],
    ["429 with Retry-After seconds", status(429, "7"), 1, 7000],
    ["429 with Retry-After 0", status(429, "0"), 1, 0],
    ["429 with fractional Retry-After", status(429, " 1.5 "), 1, 1500],
    ["429 with Retry-After above the limit", status(429, "3600"), 1, 60_000],
    ["429 with a date in Retry-After", status(429, "Wed, 21 Oct 2015 07:28:00 GMT"), 3, 4000],
    ["429 after three retries, whatever it asks", status(429, "1"), 4, null],
    ["Retry-After on a 503 is not taken", status(503, "9"), 1, 1000],
    ["400", status(400), 1, null],
    ["401", status(401), 1, null],
    ["403", status(403), 1, null],
    ["413", status(413), 1, null],
    ["422", status(422), 1, null],
    ["501", status(501), 1, null],
  ])("%s", (_name, outcome, tries, wait) => {
    expect(retryWaitMs(outcome, tries)).toBe(wait);
  });
});
