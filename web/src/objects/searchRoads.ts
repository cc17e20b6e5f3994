// The two roads of an object search (and of a count). GraphQL first, as always; when a search's GraphQL
// request is refused because GraphQL is off, that search goes through the REST Search API, and so does
// every later search on the same connection, without asking GraphQL again. A new connect starts with
// GraphQL again. A GraphQL refusal of the key's role (403) sends only that search through REST.
import type { ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { buildRestSearchBody, restSearchResultsOf, restSearchUrl } from "../logic/restSearch";
import { GraphqlForbiddenError, GraphqlOffError, ensureRestSearchAnswered, graphqlKnownOff } from "../logic/searchApi";
import type { SearchPlan } from "../logic/searchQuery";
import { rememberGraphqlOff } from "../connection/area";

export type SearchRoad = (plan: SearchPlan) => Promise<ObjectRecord[]>;

export function createSearchRoads(ctx: ActionContext) {
  async function searchThroughRest(plan: SearchPlan): Promise<ObjectRecord[]> {
    const { baseUrl, authHeaders } = ctx.get().connection;
    const response = await ensureRestSearchAnswered(
      await ctx.fetch(restSearchUrl(baseUrl, plan.className, plan.mode), {
        method: "POST",
        headers: { "Content-Type": "application/json", ...authHeaders },
        body: compactJson(buildRestSearchBody(plan)),
      }),
      plan.mode,
    );
    return restSearchResultsOf(await response.json(), plan.className);
  }

  // Any request with a GraphQL and a REST form. `throughGraphql` fails with GraphqlOffError when the
  // server refuses because GraphQL is off. `throughRest` learns why it runs: GraphQL known or found
  // off (a GraphqlOffError), or refused the key's role (a GraphqlForbiddenError).
  // `remember`: a refusal because GraphQL is off holds for the connection (a search); a count only
  // takes the other road.
  async function either<T>(
    throughGraphql: () => Promise<T>,
    throughRest: (why: GraphqlOffError | GraphqlForbiddenError) => Promise<T>,
    remember = true,
  ): Promise<T> {
    const { schema } = ctx.get().schema;
    if (graphqlKnownOff({ graphqlOffFor: ctx.get().connection.graphqlOffFor, schema })) return throughRest(new GraphqlOffError());
    try {
      return await throughGraphql();
    } catch (failure) {
      // A refused role concerns this key, not the connection: the next request asks GraphQL again.
      if (failure instanceof GraphqlForbiddenError) return throughRest(failure);
      if (!(failure instanceof GraphqlOffError)) throw failure;
      // Remembered for this connection only; a connect made meanwhile has not been asked yet.
      if (remember && ctx.get().schema.schema === schema) rememberGraphqlOff(ctx.set.connection, schema);
      return throughRest(failure);
    }
  }

  function search(plan: SearchPlan, throughGraphql: SearchRoad): Promise<ObjectRecord[]> {
    return either(
      () => throughGraphql(plan),
      () => searchThroughRest(plan),
    );
  }

  return { search, either };
}
