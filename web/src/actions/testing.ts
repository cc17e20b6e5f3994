// An in-memory stand-in for WorkbenchApp, for unit tests of the actions modules: the same state and
// derived values, setters that apply at once, and a fetch that the test provides.
import type { ActionContext, Setter, WorkbenchActions, WorkbenchSetters, WorkbenchState } from "../view";
import type { WorkbenchFetch } from "../transport/workbenchFetch";
import { INITIAL_STATE, deriveAll } from "../state";
import { createWorkbenchActions } from "./index";

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
}

export interface TestWorkbench {
  state: WorkbenchState;
  actions: WorkbenchActions;
  requests: RecordedRequest[];
}

// A response; a failure to throw (an Error, or { reject } for a plain value such as a refused host
// command); or a function of the request.
export type Answer =
  | Response
  | Error
  | { reject: unknown }
  | ((request: RecordedRequest) => Response | Promise<Response>);

export function jsonResponse(body: unknown, init: ResponseInit = {}): Response {
  return new Response(JSON.stringify(body), {
    status: 200,
    headers: { "content-type": "application/json" },
    ...init,
  });
}

// Answers are used in order, one per request; a request beyond them fails the test loudly.
export function createTestWorkbench(
  initial: Partial<WorkbenchState> = {},
  answers: Answer[] = [],
  options: { desktop?: boolean } = {},
): TestWorkbench {
  const bench = { state: { ...INITIAL_STATE, ...initial }, requests: [] as RecordedRequest[] } as TestWorkbench;
  const set = {} as Record<string, Setter<unknown>>;
  for (const key of Object.keys(INITIAL_STATE) as (keyof WorkbenchState)[]) {
    set["set" + key[0].toUpperCase() + key.slice(1)] = (value) => {
      const state = bench.state as unknown as Record<string, unknown>;
      state[key] = typeof value === "function" ? (value as (previous: unknown) => unknown)(state[key]) : value;
    };
  }
  const fetch: WorkbenchFetch = async (target, init) => {
    const request: RecordedRequest = {
      url: String(target),
      method: init?.method ?? "GET",
      headers: { ...(init?.headers as Record<string, string> | undefined) },
      body: typeof init?.body === "string" ? init.body : undefined,
    };
    bench.requests.push(request);
    const answer = answers.shift();
    if (answer === undefined) throw new Error("unexpected request " + request.method + " " + request.url);
    if (answer instanceof Error) throw answer;
    if ("reject" in answer) throw answer.reject;
    return typeof answer === "function" ? answer(request) : answer;
  };
  const context: Omit<ActionContext, "actions"> = {
    get: () => ({ ...bench.state, ...deriveAll(bench.state) }),
    set: set as unknown as WorkbenchSetters,
    fetch,
    isDesktopHost: () => options.desktop ?? false,
  };
  bench.actions = createWorkbenchActions(context);
  return bench;
}
