// A search that cannot run: becomes a GraphQL resolver error (or a 4xx of a REST search).

export class SearchError extends Error {}
