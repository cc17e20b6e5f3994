// Actions of the GraphQL console: the editor's text goes out exactly as typed, and the answer comes
// back whole, GraphQL `errors` included, for the user to read. Each run joins the console's history.
import type { HeaderRecord, JsonValue } from "../types";
import type { ActionContext } from "../view";
import { ensureOk, failureMessage } from "../logic/failure";
import { compactJson } from "../logic/prettyJson";
import { NO_ANSWER, withRun } from "../logic/consoleHistory";
import type { GraphqlActions } from "./area";

export const GRAPHQL_FALLBACK_MESSAGE = "Unable to run GraphQL query";

// The console's request: also what "Copy as curl" writes out.
export function graphqlRequest(baseUrl: string, authHeaders: HeaderRecord, query: string) {
  return {
    method: "POST",
    url: baseUrl + "/v1/graphql",
    headers: { "Content-Type": "application/json", ...authHeaders },
    // Not trimmed, no variables, no operation name: the database judges the text itself.
    body: compactJson({ query }),
  };
}

export function createGraphqlActions(ctx: ActionContext): GraphqlActions {
  const { set } = ctx;

  // No guard against a class change meanwhile: the answer of a run lands whenever it arrives.
  async function runGraphqlQuery(): Promise<void> {
    const { graphqlQuery } = ctx.get().consoles;
    const { baseUrl, authHeaders } = ctx.get().connection;
    set.consoles.setGraphqlRunning(true);
    set.consoles.setGraphqlError("");
    set.consoles.setGraphqlResult(undefined);
    let status = NO_ANSWER;
    try {
      const { url, ...init } = graphqlRequest(baseUrl, authHeaders, graphqlQuery);
      const response = await ctx.fetch(url, init);
      status = String(response.status);
      set.consoles.setGraphqlResult((await (await ensureOk(response)).json()) as JsonValue);
    } catch (failure) {
      set.consoles.setGraphqlError(failureMessage(failure, GRAPHQL_FALLBACK_MESSAGE));
    } finally {
      set.consoles.setGraphqlRunning(false);
      set.consoles.setGraphqlHistory((runs) => withRun(runs, { query: graphqlQuery, status, at: Date.now() }));
    }
  }

  return { runGraphqlQuery };
}
