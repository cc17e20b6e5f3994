// Counting the objects of a class (and tenant, and filter): GraphQL Aggregate, or the REST aggregate where GraphQL
// is off or refuses the key's role. The count above the cards and an export's total both ask here.
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { ensureOk } from "../logic/failure";
import { countQuery, restCountUrl, restScopeMembers, type RequestScope } from "../logic/requestScope";
import { graphqlCountOf, restCountOf } from "../logic/objectPages";
import type { createSearchRoads } from "./searchRoads";
import { postGraphql } from "./graphqlPost";

// The count, or null when the answer holds none; fails as the request does.
export function createObjectCount(ctx: ActionContext, roads: ReturnType<typeof createSearchRoads>) {
  return async function countOf(scope: RequestScope): Promise<number | null> {
    const { baseUrl, authHeaders } = ctx.get().connection;
    const throughGraphql = async () => graphqlCountOf(await postGraphql(ctx, countQuery(scope)), scope.className);
    const throughRest = async () => {
      const response = await ensureOk(
        await ctx.fetch(restCountUrl(baseUrl, scope), {
          method: "POST",
          headers: { "Content-Type": "application/json", ...authHeaders },
          body: compactJson(restScopeMembers(scope)),
        }),
      );
      return restCountOf(await response.json());
    };
    // Counting never decides the road of later searches.
    return roads.either(throughGraphql, throughRest, false);
  };
}
