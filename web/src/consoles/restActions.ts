// Actions of the REST console: any method and path of the server, the answer shown whatever its status,
// and each run kept in the console's history.
import type { ActionContext } from "../view";
import { failureMessage } from "../logic/failure";
import { REST_FALLBACK, buildRestRequest, type RestAnswer } from "../logic/restConsole";
import { NO_ANSWER, withRun, type RestRun } from "../logic/consoleHistory";
import type { RouteSuggestion } from "../logic/completion";
import { prettyJson } from "../logic/prettyJson";
import type { RestActions } from "./area";

export function createRestActions(ctx: ActionContext): RestActions {
  const { set } = ctx;

  async function sendRestRequest(): Promise<void> {
    const { restMethod, restPath, restBody } = ctx.get().consoles;
    const { baseUrl, authHeaders } = ctx.get().connection;
    const plan = buildRestRequest(restMethod, restPath, restBody, baseUrl, authHeaders);
    set.consoles.setRestAnswer(null);
    if ("refusal" in plan) {
      set.consoles.setRestError(plan.refusal);
      return;
    }
    const { method, url, headers, body } = plan.request;
    set.consoles.setRestSending(true);
    set.consoles.setRestError("");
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
      set.consoles.setRestAnswer(answer);
    } catch (failure) {
      set.consoles.setRestError(failureMessage(failure, REST_FALLBACK));
    } finally {
      set.consoles.setRestSending(false);
      set.consoles.setRestHistory((runs) => withRun(runs, { method, path: restPath, body: restBody, status, at: Date.now() }));
    }
  }

  function chooseRestRoute(route: RouteSuggestion): void {
    set.consoles.setRestMethod(route.method);
    set.consoles.setRestPath(route.path);
    if (route.body !== undefined) set.consoles.setRestBody(prettyJson(route.body));
  }

  function replayRestRun(run: RestRun): void {
    set.consoles.setRestMethod(run.method);
    set.consoles.setRestPath(run.path);
    set.consoles.setRestBody(run.body);
  }

  return { sendRestRequest, chooseRestRoute, replayRestRun };
}
