// When a chunk's request is tried again: after a failure of the request as a whole that a later try may
// not meet (no answer, too many requests, a server or gateway error), at most three more times.
export const RETRY_WAITS_MS: readonly number[] = [1000, 2000, 4000];
export const RETRY_AFTER_LIMIT_S = 60;
const RETRIED_STATUSES: ReadonlySet<number> = new Set([429, 500, 502, 503, 504]);

// What a try came to: no answer at all, or an answer with its status and Retry-After header (null when
// absent or hidden from the page).
export type TryOutcome = { kind: "network" } | { kind: "status"; status: number; retryAfter: string | null };

// Retry-After in seconds (the date form is not used by Weaviate), capped; undefined when not a number.
function retryAfterMs(value: string | null): number | undefined {
  if (value === null || !/^\s*\d+(\.\d+)?\s*$/.test(value)) return undefined;
  return Math.min(Number(value), RETRY_AFTER_LIMIT_S) * 1000;
}

// The wait before the next try after failed try number `tries` (1 for the first), or null for no retry.
export function retryWaitMs(outcome: TryOutcome, tries: number): number | null {
  if (tries > RETRY_WAITS_MS.length) return null;
  if (outcome.kind === "network") return RETRY_WAITS_MS[tries - 1];
  if (!RETRIED_STATUSES.has(outcome.status)) return null;
  const asked = outcome.status === 429 ? retryAfterMs(outcome.retryAfter) : undefined;
  return asked ?? RETRY_WAITS_MS[tries - 1];
}
