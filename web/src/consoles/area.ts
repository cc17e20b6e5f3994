// The consoles: the GraphQL query and its answer, the REST request being written and its answer, and
// the runs of both, newest first (logic/consoleHistory.ts).
import type { ClassRecord, JsonValue } from "../types";
import type { SettersOf } from "../areaState";
import { DEFAULT_REST_PATH } from "../settings";
import type { RestAnswer, RestMethod } from "../logic/restConsole";
import type { GraphqlRun, RestRun } from "../logic/consoleHistory";
import type { RouteSuggestion } from "../logic/completion";
import { buildDefaultGraphqlQuery } from "../logic/graphqlQuery";

export interface ConsolesState {
  graphqlQuery: string;
  graphqlResult: JsonValue | undefined;
  graphqlRunning: boolean;
  graphqlError: string;
  graphqlHistory: readonly GraphqlRun[];
  // The REST console: the request being written, the last answer (its body shown whatever its status),
  // and a failure that left no answer.
  restMethod: RestMethod;
  restPath: string;
  restBody: string;
  restSending: boolean;
  restAnswer: RestAnswer | null;
  restError: string;
  restHistory: readonly RestRun[];
}

export const INITIAL_CONSOLES: Readonly<ConsolesState> = Object.freeze({
  graphqlQuery: "",
  graphqlResult: undefined,
  graphqlRunning: false,
  graphqlError: "",
  graphqlHistory: [],
  restMethod: "GET",
  restPath: DEFAULT_REST_PATH,
  restBody: "{}",
  restSending: false,
  restAnswer: null,
  restError: "",
  restHistory: [],
});

export type ConsolesSetters = SettersOf<ConsolesState>;

// A class became current: the GraphQL console starts from its default query.
export function startGraphqlFor(set: ConsolesSetters, cls: ClassRecord): void {
  set.setGraphqlQuery(buildDefaultGraphqlQuery(cls));
  set.setGraphqlResult(undefined);
  set.setGraphqlError("");
}

export interface GraphqlActions {
  runGraphqlQuery(): Promise<void>;
}

export interface RestActions {
  sendRestRequest(): Promise<void>;
  // A suggested route into the editor: its method, its path, and its body template if it takes one.
  chooseRestRoute(route: RouteSuggestion): void;
  // A run of the history back into the editor, not sent.
  replayRestRun(run: RestRun): void;
}
