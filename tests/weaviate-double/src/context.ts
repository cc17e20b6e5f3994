// The state one running double shares between its handlers.

import { Database } from "./db/store.js";

export interface DoubleContext {
  db: Database;
  /** The API key required as "Authorization: Bearer KEY"; undefined for anonymous access. */
  apiKey?: string;
  graphqlEnabled: boolean;
  autoSchema: boolean;
  /** QUERY_DEFAULTS_LIMIT: the REST listing's default page size. */
  defaultLimit: number;
  /** QUERY_MAXIMUM_RESULTS: offset + limit may not exceed this. */
  maxResults: number;
  /** The GraphQL Get default limit. */
  graphqlDefaultLimit: number;
}

export const WEAVIATE_VERSION = "1.28.4";
