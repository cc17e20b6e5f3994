// A search that cannot run: becomes a GraphQL resolver error (or a 4xx of a REST search).

export class SearchError extends Error {}

/** QUERY_MAXIMUM_RESULTS refusal of a listing whose offset and limit reach past the maximum. */
export function maxResultsMessage(offset: number, limit: number, max: number): string {
  return `query maximum results exceeded: the total limit calculated from the provided offset '${offset}' and limit '${limit}' exceeds the configured value for QUERY_MAXIMUM_RESULTS '${max}'. If you've supplied a negative offset or limit, this may be an underflow error`;
}

/** IsNull on a class that does not index null state: an engine failure (a 500 on the REST routes). */
export const NULL_STATE_MESSAGE = "Nullstate must be indexed to be filterable! Add `indexNullState: true` to the invertedIndexConfig";
