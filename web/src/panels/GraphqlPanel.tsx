// The GraphQL console: the query editor and its run button on the left, the raw answer on the right.
// Its actions live in actions/graphql.ts; the editor is prefilled by resetClassWorkspace.
import type { JsonValue } from "../types";
import type { WorkbenchView } from "../view";
import { graphqlResultText } from "../logic/graphqlResult";
import { GRAPHQL_OFF_NOTE, graphqlKnownOff } from "../logic/searchApi";
import { ErrorMessage } from "./ErrorMessage";

export interface GraphqlPanelProps {
  query: string;
  result: JsonValue | undefined;
  running: boolean;
  error: string;
  // A search of this connection found GraphQL switched off.
  graphqlOff: boolean;
  setQuery(text: string): void;
  runQuery(): void;
}

export function graphqlPanelProps(view: WorkbenchView): GraphqlPanelProps {
  return {
    query: view.graphqlQuery,
    result: view.graphqlResult,
    running: view.graphqlRunning,
    error: view.graphqlError,
    graphqlOff: graphqlKnownOff(view),
    setQuery: view.set.setGraphqlQuery,
    runQuery: () => void view.actions.runGraphqlQuery(),
  };
}

export function GraphqlPanel(props: GraphqlPanelProps) {
  return (
    <div class="query-grid">
      <section class="graphql-query">
        <div class="panel-title">
          <h2 id="graphql-query-title">GraphQL Query</h2>
          <button type="button" disabled={props.running} onClick={props.runQuery}>
            {props.running ? "Running..." : "Run query"}
          </button>
        </div>
        {props.graphqlOff && <p class="hint">{GRAPHQL_OFF_NOTE}</p>}
        {/* Query text is code: no spelling marks, no automatic capitals or corrections. */}
        <textarea
          aria-labelledby="graphql-query-title"
          spellcheck={false}
          autocapitalize="off"
          autocorrect="off"
          value={props.query}
          onInput={(event) => props.setQuery((event.currentTarget as HTMLTextAreaElement).value)}
        />
      </section>
      <section class="graphql-result">
        <h2>Result</h2>
        <ErrorMessage text={props.error} />
        <pre>{graphqlResultText(props.result)}</pre>
      </section>
    </div>
  );
}
