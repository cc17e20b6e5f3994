// Actions of the GraphQL console: the editor's text goes out exactly as typed, and the answer comes
// back whole, GraphQL `errors` included, for the user to read.
import type { JsonValue } from "../types";
import type { ActionContext } from "../view";
import { ensureOk, failureMessage } from "../logic/failure";
import { compactJson } from "../logic/prettyJson";

export const GRAPHQL_FALLBACK_MESSAGE = "Unable to run GraphQL query";

export interface GraphqlActions {
  runGraphqlQuery(): Promise<void>;
}

export function createGraphqlActions(ctx: ActionContext): GraphqlActions {
  const { set } = ctx;

  // No guard against a class change meanwhile: the answer of a run lands whenever it arrives.
  async function runGraphqlQuery(): Promise<void> {
    const { graphqlQuery, baseUrl, authHeaders } = ctx.get();
    set.setGraphqlRunning(true);
    set.setGraphqlError("");
    set.setGraphqlResult(undefined);
    try {
      const response = ensureOk(
        await ctx.fetch(baseUrl + "/v1/graphql", {
          method: "POST",
          headers: { "Content-Type": "application/json", ...authHeaders },
          // Not trimmed, no variables, no operation name: the database judges the text itself.
          body: compactJson({ query: graphqlQuery }),
        }),
      );
      set.setGraphqlResult((await response.json()) as JsonValue);
    } catch (failure) {
      set.setGraphqlError(failureMessage(failure, GRAPHQL_FALLBACK_MESSAGE));
    } finally {
      set.setGraphqlRunning(false);
    }
  }

  return { runGraphqlQuery };
}
