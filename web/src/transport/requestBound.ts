// The time bound of one request and its cancelling by the action that sent it. Both abort the same
// controller, so the page's fetch (and with it the connection) ends; the outcome is the abort's reason
// whatever the request would still have done.

// A request that ran past its bound.
export class TimeBoundError extends Error {
  constructor(boundMs: number) {
    super("Weaviate did not answer within " + Math.round(boundMs / 1000) + " seconds.");
    this.name = "TimeBoundError";
  }
}

interface RequestBound {
  signal: AbortSignal;
  // Settles as `work` does, unless the bound passes or the caller cancels first.
  settle<T>(work: Promise<T>): Promise<T>;
  // Stops the clock once the request is over (answered, failed or aborted).
  end(): void;
}

export function startBound(boundMs: number, callerSignal?: AbortSignal | null): RequestBound {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new TimeBoundError(boundMs)), boundMs);
  const cancel = () => controller.abort(callerSignal?.reason);
  if (callerSignal?.aborted) cancel();
  else callerSignal?.addEventListener("abort", cancel, { once: true });
  const aborted = new Promise<never>((_, reject) => {
    const fail = () => reject(controller.signal.reason);
    if (controller.signal.aborted) fail();
    else controller.signal.addEventListener("abort", fail, { once: true });
  });
  // Nobody may be waiting when the abort comes after the end.
  aborted.catch(() => undefined);
  return {
    signal: controller.signal,
    settle: (work) => Promise.race([work, aborted]),
    end() {
      clearTimeout(timer);
      callerSignal?.removeEventListener("abort", cancel);
    },
  };
}
