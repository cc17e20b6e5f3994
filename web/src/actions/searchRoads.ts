// The two roads of an object search. GraphQL first, as always; when a search's GraphQL request is
// refused because GraphQL is off, that search goes through the REST Search API, and so does every later
// search on the same connection, without asking GraphQL again. A new connect starts with GraphQL again.
import type { ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { buildRestSearchBody, restSearchResultsOf, restSearchUrl } from "../logic/restSearch";
import { GraphqlOffError, ensureRestSearchAnswered, graphqlKnownOff } from "../logic/searchApi";
import type { SearchPlan } from "../logic/searchQuery";

export type SearchRoad = (plan: SearchPlan) => Promise<ObjectRecord[]>;

export function createSearchRoads(ctx: ActionContext) {
  async function searchThroughRest(plan: SearchPlan): Promise<ObjectRecord[]> {
    const { baseUrl, authHeaders } = ctx.get();
    const response = await ensureRestSearchAnswered(
      await ctx.fetch(restSearchUrl(baseUrl, plan.className, plan.mode), {
        method: "POST",
        headers: { "Content-Type": "application/json", ...authHeaders },
        body: compactJson(buildRestSearchBody(plan)),
      }),
    );
    return restSearchResultsOf(await response.json(), plan.className);
  }

  // `throughGraphql` fails with GraphqlOffError when the server refuses because GraphQL is off.
  async function search(plan: SearchPlan, throughGraphql: SearchRoad): Promise<ObjectRecord[]> {
    const view = ctx.get();
    if (graphqlKnownOff(view)) return searchThroughRest(plan);
    try {
      return await throughGraphql(plan);
    } catch (failure) {
      if (!(failure instanceof GraphqlOffError)) throw failure;
      // Remembered for this connection only; a connect made meanwhile has not been asked yet.
      if (ctx.get().schema === view.schema) ctx.set.setGraphqlOffFor(view.schema);
      return searchThroughRest(plan);
    }
  }

  return { search };
}
