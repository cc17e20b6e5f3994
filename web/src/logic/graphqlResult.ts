// What the GraphQL result block shows: the last answer pretty-printed, or the invitation to run one.
import type { JsonValue } from "../types";
import { prettyJson } from "./prettyJson";

export const GRAPHQL_RESULT_PLACEHOLDER = "Run a query to see results.";

// No answer yet, and answers that are only null, false, 0 or "", read as "nothing to show".
export function graphqlResultText(result: JsonValue | undefined): string {
  if (result === undefined || result === null || result === false || result === 0 || result === "") {
    return GRAPHQL_RESULT_PLACEHOLDER;
  }
  return prettyJson(result);
}
