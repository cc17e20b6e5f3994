// An in-memory stand-in for WorkbenchApp, for unit tests of the actions modules: the same areas and
// derived values, setters that apply at once, and a fetch that the test provides.
import type { ActionContext, TabCode, WorkbenchActions, WorkbenchSetters } from "../view";
import type { WorkbenchFetch, WorkbenchRequestInit } from "../transport/workbenchFetch";
import { INITIAL_STATE, createSnapshot, type WorkbenchState } from "../state";
import { applyChange, settersOf } from "../areaState";
import type { LazyTabId } from "../navigation/area";
import { createWorkbenchActions } from "./index";
import { schemaTab } from "../tabs/schema";
import { objectsTab } from "../tabs/objects";
import { insertTab } from "../tabs/insert";
import { graphqlTab } from "../tabs/graphql";
import { restTab } from "../tabs/rest";
import { rawTab } from "../tabs/raw";

const EVERY_TAB: Record<LazyTabId, TabCode> = {
  schema: schemaTab,
  objects: objectsTab,
  insert: insertTab,
  graphql: graphqlTab,
  rest: restTab,
  raw: rawTab,
};

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
  // Only for a request with a bound of its own (the default bound is the transport's).
  timeoutMs?: number;
}

// Some members of some areas; the others keep their initial values.
export type AreaValues = { [Area in keyof WorkbenchState]?: Partial<WorkbenchState[Area]> };

// `base` with the members of `more` over it, area by area.
export function withAreas(base: AreaValues, more: AreaValues): AreaValues {
  const joined: Record<string, unknown> = { ...base };
  for (const [area, values] of Object.entries(more)) {
    joined[area] = { ...(base as Record<string, object | undefined>)[area], ...values };
  }
  return joined as AreaValues;
}

export interface TestWorkbench {
  state: WorkbenchState;
  // The areas' setters, as the panels call them (the user typing meanwhile, say).
  set: WorkbenchSetters;
  actions: WorkbenchActions;
  requests: RecordedRequest[];
}

// A response; a failure to throw (an Error, or { reject } for a plain value such as a refused host
// command); or a function of the request.
export type Answer =
  | Response
  | Error
  | { reject: unknown }
  | ((request: RecordedRequest, init: WorkbenchRequestInit | undefined) => Response | Promise<Response>);

export function jsonResponse(body: unknown, init: ResponseInit = {}): Response {
  return new Response(JSON.stringify(body), {
    status: 200,
    headers: { "content-type": "application/json" },
    ...init,
  });
}

export interface TestWorkbenchOptions {
  desktop?: boolean;
  // By default every tab's code is already here; with this, none is, and opening a tab imports it so.
  importTab?: (tab: LazyTabId) => Promise<TabCode>;
}

// Answers are used in order, one per request; a request beyond them fails the test loudly.
export function createTestWorkbench(
  initial: AreaValues = {},
  answers: Answer[] = [],
  options: TestWorkbenchOptions = {},
): TestWorkbench {
  const tabCode = options.importTab ? {} : EVERY_TAB;
  const start = withAreas(withAreas(INITIAL_STATE, { navigation: { tabCode } }), initial) as WorkbenchState;
  const bench = { state: start, requests: [] as RecordedRequest[] } as TestWorkbench;
  const state = bench.state as unknown as Record<string, object>;
  const set: Record<string, unknown> = {};
  for (const area of Object.keys(INITIAL_STATE)) {
    set[area] = settersOf(state[area], (change) => {
      state[area] = applyChange(state[area], change as never);
    });
  }
  bench.set = set as unknown as WorkbenchSetters;
  const fetch: WorkbenchFetch = async (target, init) => {
    const request: RecordedRequest = {
      url: String(target),
      method: init?.method ?? "GET",
      headers: { ...(init?.headers as Record<string, string> | undefined) },
      body: typeof init?.body === "string" ? init.body : undefined,
      ...(init?.timeoutMs === undefined ? {} : { timeoutMs: init.timeoutMs }),
    };
    bench.requests.push(request);
    const answer = answers.shift();
    if (answer === undefined) throw new Error("unexpected request " + request.method + " " + request.url);
    if (answer instanceof Error) throw answer;
    if ("reject" in answer) throw answer.reject;
    return typeof answer === "function" ? answer(request, init) : answer;
  };
  const snapshotOf = createSnapshot();
  const context: Omit<ActionContext, "actions" | "addActions"> = {
    get: () => snapshotOf(bench.state),
    set: bench.set,
    fetch,
    isDesktopHost: () => options.desktop ?? false,
    importTab: options.importTab ?? ((tab) => Promise.resolve(EVERY_TAB[tab])),
  };
  bench.actions = createWorkbenchActions(context, options.importTab ? [] : Object.values(EVERY_TAB));
  return bench;
}
