// The Objects tab's GraphQL requests (search, filtered listing, count, export pages): one POST of the
// query, refused as ensureGraphqlAnswered says, so that every road can turn to REST the same way.
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { ensureGraphqlAnswered } from "../logic/searchApi";
import { graphqlErrorsOf } from "../logic/searchQuery";

// The answer's body as it came, errors and all.
export async function postGraphql(ctx: ActionContext, query: string): Promise<unknown> {
  const { baseUrl, authHeaders } = ctx.get().connection;
  const response = await ensureGraphqlAnswered(
    await ctx.fetch(baseUrl + "/v1/graphql", {
      method: "POST",
      headers: { "Content-Type": "application/json", ...authHeaders },
      body: compactJson({ query }),
    }),
  );
  return response.json();
}

// The answer's body; one with an `errors` member fails with that member as compact JSON.
export async function graphqlAnswer(ctx: ActionContext, query: string): Promise<unknown> {
  const body = await postGraphql(ctx, query);
  const errors = graphqlErrorsOf(body);
  if (errors !== undefined) throw new Error(compactJson(errors));
  return body;
}
