// Fixed settings of the page. The cloud names are facts of the managed Weaviate Cloud service.
import type { InsertMode, SearchMode, TabId } from "./types";

export const DEFAULT_ENDPOINT = "http://localhost:8083";
export const DEFAULT_API_KEY = "";
export const DEFAULT_REST_PATH = "/v1/meta";

export const CLOUD_DOMAIN_SUFFIX = "weaviate.cloud";
export const CLUSTER_HOST_TAIL = "gcp." + CLOUD_DOMAIN_SUFFIX;
export const CONSOLE_HOST = "console." + CLOUD_DOMAIN_SUFFIX;
export const EXAMPLE_CLUSTER_HOST = "https://<cluster-id>.c0.<region>." + CLUSTER_HOST_TAIL;

export const TAB_IDS: readonly TabId[] = ["overview", "schema", "objects", "insert", "graphql", "rest", "raw"];
export const SEARCH_MODES: readonly SearchMode[] = ["browse", "semantic", "hybrid", "keyword", "vector"];
export const INSERT_MODES: readonly InsertMode[] = ["schema", "object", "batch"];
export const RESULT_LIMITS: readonly number[] = [5, 10, 25, 50, 100];
export const CERTAINTIES: readonly number[] = [0.5, 0.6, 0.65, 0.7, 0.75, 0.8, 0.9];

// Fallback texts of the actions, shown when a failure carries no message of its own.
export const CONNECT_FALLBACK = "Unable to connect to Weaviate";
export const LOAD_OBJECTS_FALLBACK = "Unable to load objects";
export const SEARCH_FALLBACK = "Search failed";
export const UPDATE_FALLBACK = "Update failed";
export const DELETE_FALLBACK = "Delete failed";
export const INSERT_FALLBACK = "Unable to insert objects";
export const GRAPHQL_FALLBACK = "Unable to run GraphQL query";

// How long a request may take, from sending to the last byte of the answer: the schema of a connect
// (so that a server that takes the connection and never answers cannot hold the form), and any other
// request (a batch chunk, an export page, a console run).
export const CONNECT_BOUND_MS = 30_000;
export const REQUEST_BOUND_MS = 120_000;
