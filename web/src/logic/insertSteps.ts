// Work on a large batch (tens of megabytes of editor text, a hundred thousand objects) done in steps,
// with a turn for the page between them, so that it paints and answers input instead of freezing for
// the whole. A step job is a generator that yields between its steps and returns its result; a small
// input is one step and completes without a turn.

// About this many characters of text are read or written in one step (a few milliseconds of work).
export const STEP_CHARS = 1 << 21;

export type Steps<T> = Generator<void, T, void>;

// A message to itself arrives as a task of its own, without the clamping of nested timers and without
// the throttling of timers in a page that is hidden.
export function givePageATurn(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export async function inSteps<T>(steps: Steps<T>): Promise<T> {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    await givePageATurn();
  }
}

// The same job without turns, for a caller that needs its result at once.
export function allAtOnce<T>(steps: Steps<T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

