// The consoles' history: the runs of the window's life, newest first, in memory only.
import type { RestMethod } from "./restConsole";

export const HISTORY_LIMIT = 50;

export interface RestRun {
  method: RestMethod;
  path: string;
  body: string;
  // The answer's status code, or "failed" when no answer came.
  status: string;
  at: number;
}

export interface GraphqlRun {
  query: string;
  status: string;
  at: number;
}

export const NO_ANSWER = "failed";

export function withRun<Run>(history: readonly Run[], run: Run): Run[] {
  return [run, ...history].slice(0, HISTORY_LIMIT);
}

// What a history item is called: the method and path, or the query's first line with text.
export function runTitle(run: RestRun | GraphqlRun): string {
  if ("method" in run) return run.method + " " + run.path;
  return run.query.split("\n").find((line) => line.trim() !== "")?.trim() ?? "";
}

// The clock time of the run, to the second.
export function runTime(at: number): string {
  return new Date(at).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit", second: "2-digit", hour12: false });
}
