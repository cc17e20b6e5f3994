// The longest task of the page in a Chromium trace, for the benchmarks that check the page stays
// responsive during long work: how long it was, when it began, and what it was spent on.

// What to record with browser.startTracing for longestTask.
export const TRACE_CATEGORIES = ["toplevel", "devtools.timeline", "blink.user_timing", "v8"];

export interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { data?: { functionName?: string; url?: string; lineNumber?: number; type?: string } };
}

const TASKS = new Set(["RunTask", "ThreadControllerImpl::RunTask"]);
const ENTRIES = new Set(["FunctionCall", "EventDispatch", "TimerFire", "FireAnimationFrame"]);
// The trace's names for each kind of work inside a task; garbage collection runs inside the script.
const WORK: [string, string[]][] = [
  ["script", ["v8.callFunction", "v8.run", "EvaluateScript"]],
  ["of it garbage collection", ["MinorGC", "MajorGC"]],
  ["style and layout", ["UpdateLayoutTree", "Layout"]],
  ["paint", ["PrePaint", "Paint"]],
];

// The longest task of the page's main thread between two marks (performance.mark in the page), when it
// began, what it was entered by (the function, file and line of its first script call), and how its
// time splits between kinds of work.
export function longestTask(events: TraceEvent[], startMark: string, endMark: string): { ms: number; atMs: number; attribution: string } {
  const mark = (name: string) => events.find((event) => event.name === name);
  const start = mark(startMark);
  const end = mark(endMark);
  if (start === undefined || end === undefined) throw new Error(`the trace lacks the marks ${startMark} and ${endMark}`);
  const span = (event: TraceEvent) => event.dur ?? 0;
  const onThread = events.filter((event) => event.pid === start.pid && event.tid === start.tid && event.ph === "X");
  const tasks = onThread.filter((event) => TASKS.has(event.name) && event.ts >= start.ts && event.ts <= end.ts);
  if (tasks.length === 0) throw new Error("the trace holds no task of the page's main thread");
  const task = tasks.reduce((longest, next) => (span(next) > span(longest) ? next : longest));
  const inside = onThread.filter((event) => event !== task && event.ts >= task.ts && event.ts + span(event) <= task.ts + span(task));
  // Work of one kind nested in work of the same kind (a layout inside a layout) is counted once.
  const total = (names: string[]) => {
    const own = inside.filter((event) => names.includes(event.name));
    const outer = own.filter((event) => !own.some((other) => other !== event && other.ts <= event.ts && other.ts + span(other) >= event.ts + span(event) && span(other) > span(event)));
    return outer.reduce((sum, event) => sum + span(event), 0) / 1000;
  };
  const entry = inside.find((event) => ENTRIES.has(event.name));
  const data = entry?.args?.data;
  const enteredBy = entry === undefined ? "no script" : `${entry.name} ${data?.type ?? ""}${data?.functionName || ""} ${data?.url?.split("/").pop() ?? ""}:${data?.lineNumber ?? "?"}`;
  const kinds = WORK.map(([kind, names]) => `${kind} ${total(names).toFixed(1)} ms`).join(", ");
  return { ms: span(task) / 1000, atMs: (task.ts - start.ts) / 1000, attribution: `entered by ${enteredBy}; ${kinds}` };
}
