// Actions of the REST console: any method and path of the server, the answer shown whatever its status.
import type { ActionContext } from "../view";
import { failureMessage } from "../logic/failure";
import { REST_FALLBACK, buildRestRequest, type RestAnswer } from "../logic/restConsole";

export interface RestActions {
  sendRestRequest(): Promise<void>;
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
    const started = performance.now();
    try {
      const response = await ctx.fetch(url, { method, headers, body });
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
    }
  }

  return { sendRestRequest };
}
