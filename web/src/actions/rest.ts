// Actions of the REST console: any method and path of the server, the answer shown whatever its status,
// and each run kept in the console's history.
import type { ActionContext } from "../view";
import { failureMessage } from "../logic/failure";
import { REST_FALLBACK, buildRestRequest, type RestAnswer } from "../logic/restConsole";
import { NO_ANSWER, withRun, type RestRun } from "../logic/consoleHistory";
import type { RouteSuggestion } from "../logic/completion";
import { prettyJson } from "../logic/prettyJson";

export interface RestActions {
  sendRestRequest(): Promise<void>;
  // A suggested route into the editor: its method, its path, and its body template if it takes one.
  chooseRestRoute(route: RouteSuggestion): void;
  // A run of the history back into the editor, not sent.
  replayRestRun(run: RestRun): void;
}

export function createRestActions(ctx: ActionContext): RestActions {
  const { set } = ctx;

  async function sendRestRequest(): Promise<void> {
    const { restMethod, restPath, restBody, baseUrl, authHeaders } = ctx.get();
    const plan = buildRestRequest(restMethod, restPath, restBody, baseUrl, authHeaders);
    set.setRestAnswer(null);
    if ("refusal" in plan) {
      set.setRestError(plan.refusal);
      return;
    }
    const { method, url, headers, body } = plan.request;
    set.setRestSending(true);
    set.setRestError("");
    let status = NO_ANSWER;
    const started = performance.now();
    try {
      const response = await ctx.fetch(url, { method, headers, body });
      status = String(response.status);
      const bytes = new Uint8Array(await response.arrayBuffer());
      const answer: RestAnswer = {
        status: response.status,
        statusText: response.statusText,
        headers: [...response.headers],
        body: new TextDecoder().decode(bytes),
        bytes: bytes.byteLength,
        elapsedMs: performance.now() - started,
      };
      set.setRestAnswer(answer);
    } catch (failure) {
      set.setRestError(failureMessage(failure, REST_FALLBACK));
    } finally {
      set.setRestSending(false);
      set.setRestHistory((runs) => withRun(runs, { method, path: restPath, body: restBody, status, at: Date.now() }));
    }
  }

  function chooseRestRoute(route: RouteSuggestion): void {
    set.setRestMethod(route.method);
    set.setRestPath(route.path);
    if (route.body !== undefined) set.setRestBody(prettyJson(route.body));
  }

  function replayRestRun(run: RestRun): void {
    set.setRestMethod(run.method);
    set.setRestPath(run.path);
    set.setRestBody(run.body);
  }

  return { sendRestRequest, chooseRestRoute, replayRestRun };
}
