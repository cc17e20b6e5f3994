// The roads of every read of objects on this connection (logic/roads.ts chooses): a search, a
// filtered page (of Browse or of an export), a count. Each read hands over one way per road it can
// take; the first road not known absent serves it, and a road's refusal moves the read on to the next
// one and, where the refusal holds for the server, every later read too, until the next connect. The
// actions never choose a road themselves.
import type { ClassRecord, ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { ensureOk } from "../logic/failure";
import { buildRestSearchBody, restSearchResultsOf, restSearchUrl } from "../logic/restSearch";
import { NO_SEARCH_API_MESSAGE, ensureRestSearchAnswered } from "../logic/searchApi";
import { buildSearchQuery, searchResultsOf, type SearchPlan } from "../logic/searchQuery";
import { readOnRoads, type ObjectRead, type Road, type RoadAbsentError } from "../logic/roads";
import { grpcCount, grpcSearch, type GrpcEndpoint } from "../logic/grpcRoad";
import { grpcReadOfPlan } from "../logic/grpcRequest";
import { countQuery, restCountUrl, restScopeMembers, type RequestScope } from "../logic/requestScope";
import { restRecordOfHit, wholeObjectSelection, wholeObjectsQuery } from "../logic/wholeObjects";
import { FILTERED_LISTING_FORBIDDEN, FILTERED_LISTING_NEEDS_GRAPHQL, graphqlCountOf, restCountOf } from "../logic/objectPages";
import { roadKnowledgeOf } from "../connection/roadKnowledge";
import { graphqlAnswer, postGraphql } from "./graphqlPost";

export interface FilteredPage {
  scope: RequestScope;
  cls: ClassRecord;
  offset: number;
  limit: number;
  vectors: boolean;
}

export type ObjectRoads = ReturnType<typeof createObjectRoads>;


export function createObjectRoads(ctx: ActionContext) {
  function endpoint(): GrpcEndpoint {
    const { baseUrl, authHeaders } = ctx.get().connection;
    return { baseUrl, authHeaders, fetch: ctx.fetch };
  }

  function read<T>(kind: ObjectRead, ways: Partial<Record<Road, () => Promise<T>>>, noRoad: (refusals: readonly RoadAbsentError[]) => Error) {
    const known = roadKnowledgeOf(ctx);
    // A count takes another road where one refuses it, but never decides the road of later reads.
    return readOnRoads(kind, ways, kind === "count" ? { ...known, learnAbsent: () => undefined } : known, noRoad);
  }

  async function postJson(url: string, body: unknown): Promise<Response> {
    const { authHeaders } = ctx.get().connection;
    return ctx.fetch(url, { method: "POST", headers: { "Content-Type": "application/json", ...authHeaders }, body: compactJson(body) });
  }

  async function searchThroughRest(plan: SearchPlan): Promise<ObjectRecord[]> {
    const url = restSearchUrl(ctx.get().connection.baseUrl, plan.className, plan.mode);
    const response = await ensureRestSearchAnswered(await postJson(url, buildRestSearchBody(plan)), plan.mode);
    return restSearchResultsOf(await response.json(), plan.className);
  }

  function search(plan: SearchPlan): Promise<ObjectRecord[]> {
    return read(
      "search",
      {
        graphql: async () => searchResultsOf(await graphqlAnswer(ctx, buildSearchQuery(plan)), plan.className),
        grpc: () => grpcSearch(endpoint(), grpcReadOfPlan(plan)),
        restSearch: () => searchThroughRest(plan),
      },
      () => new Error(NO_SEARCH_API_MESSAGE),
    );
  }

  // A page of whole objects that match the scope's filter, by offset (a cursor cannot be combined with
  // a filter), in the REST listing's record form. The REST listing cannot filter and REST Search cannot
  // list without a query: without GraphQL and the gRPC API there is no way to list by a filter alone.
  function filteredPage(page: FilteredPage): Promise<ObjectRecord[]> {
    const { scope, cls, offset, limit, vectors } = page;
    return read(
      "filteredListing",
      {
        graphql: async () => {
          const query = wholeObjectsQuery(scope, limit, offset, wholeObjectSelection(cls, vectors));
          const hits = searchResultsOf(await graphqlAnswer(ctx, query), scope.className);
          return hits.map((hit) => restRecordOfHit(hit, cls, scope.tenant));
        },
        grpc: () =>
          grpcSearch(endpoint(), {
            target: scope,
            limit,
            offset,
            sort: scope.sort,
            properties: { wholeObjectsOf: cls },
            withTimes: true,
            withVectors: vectors,
          }),
      },
      (refusals) => {
        const forbidden = refusals.some((refusal) => refusal.road === "graphql" && !refusal.lasting);
        return new Error(forbidden ? FILTERED_LISTING_FORBIDDEN : FILTERED_LISTING_NEEDS_GRAPHQL);
      },
    );
  }

  // The count, or null when the answer holds none; fails as the request does.
  function count(scope: RequestScope): Promise<number | null> {
    return read(
      "count",
      {
        graphql: async () => graphqlCountOf(await postGraphql(ctx, countQuery(scope)), scope.className),
        grpc: () => grpcCount(endpoint(), scope),
        restSearch: async () => {
          const response = await ensureOk(await postJson(restCountUrl(ctx.get().connection.baseUrl, scope), restScopeMembers(scope)));
          return restCountOf(await response.json());
        },
      },
      () => new Error("This server offers no way to count the objects."),
    );
  }

  return { search, filteredPage, count };
}
