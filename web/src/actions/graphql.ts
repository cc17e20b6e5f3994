// Actions of the GraphQL console.
import type { ActionContext } from "../view";

export interface GraphqlActions {}

export function createGraphqlActions(_ctx: ActionContext): GraphqlActions {
  return {};
}
