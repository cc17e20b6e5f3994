// The GraphQL console: the query editor (with word completion), its run button, copy as curl and the
// history on the left, the raw answer on the right. Its actions live in actions/graphql.ts; the editor
// is prefilled by resetClassWorkspace.
import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { ClassRecord, JsonValue } from "../types";
import type { WorkbenchView } from "../view";
import { graphqlResultText } from "../logic/graphqlResult";
import { graphqlOffNote } from "../logic/searchApi";
import type { GraphqlRun } from "../logic/consoleHistory";
import { acceptWord, graphqlCompletion } from "../logic/completion";
import { curlAuthHeaders, curlCommand } from "../logic/curl";
import { onRunShortcut } from "../logic/runShortcut";
import { graphqlRequest } from "./graphqlActions";
import { ErrorMessage } from "../panels/ErrorMessage";
import { ConsoleHistory } from "./ConsoleHistory";
import { CompletionList, useCompletion } from "./CompletionList";
import { CopyCurl, type CurlPlan } from "./CopyCurl";

interface GraphqlPanelProps {
  query: string;
  result: JsonValue | undefined;
  running: boolean;
  error: string;
  // A search of this connection found GraphQL switched off.
  // Which road the Objects tab takes where GraphQL was found off; none while it answers.
  graphqlOffNote: string | undefined;
  classes: readonly ClassRecord[];
  history: readonly GraphqlRun[];
  setQuery(text: string): void;
  runQuery(): void;
  curl(): CurlPlan;
}

export function graphqlPanelProps(view: WorkbenchView): GraphqlPanelProps {
  const { connection, schema, consoles, set, actions } = view;
  return {
    query: consoles.graphqlQuery,
    result: consoles.graphqlResult,
    running: consoles.graphqlRunning,
    error: consoles.graphqlError,
    graphqlOffNote: graphqlOffNote(connection.roadMemory, schema.schema),
    classes: schema.classes,
    history: consoles.graphqlHistory,
    setQuery: set.consoles.setGraphqlQuery,
    runQuery: () => void actions.runGraphqlQuery(),
    curl: () => {
      const auth = curlAuthHeaders(connection.authHeaders);
      return { command: curlCommand(graphqlRequest(connection.baseUrl, auth, consoles.graphqlQuery)) };
    },
  };
}

export function GraphqlPanel(props: GraphqlPanelProps) {
  const editor = useRef<HTMLTextAreaElement>(null);
  const [caret, setCaret] = useState(0);
  // Where the caret goes once an accepted word is in the editor's text.
  const placeCaret = useRef<number | null>(null);
  const found = useMemo(() => graphqlCompletion(props.query, caret, props.classes), [props.query, caret, props.classes]);
  const completion = useCompletion(found?.words ?? [], (word) => {
    const accepted = acceptWord(props.query, found!, caret, word);
    placeCaret.current = accepted.caret;
    setCaret(accepted.caret);
    props.setQuery(accepted.text);
  });
  useLayoutEffect(() => {
    if (placeCaret.current === null || !editor.current) return;
    editor.current.setSelectionRange(placeCaret.current, placeCaret.current);
    placeCaret.current = null;
  });
  const run = () => {
    if (!props.running) props.runQuery();
  };

  return (
    <div
      class="query-grid"
      onKeyDown={onRunShortcut(run)}
    >
      <section class="graphql-query">
        <div class="panel-title">
          <h2 id="graphql-query-title">GraphQL Query</h2>
          <button type="button" disabled={props.running} onClick={run}>
            {props.running ? "Running..." : "Run query"}
          </button>
        </div>
        {props.graphqlOffNote !== undefined && <p class="hint">{props.graphqlOffNote}</p>}
        <div class="completion-anchor">
          {/* Query text is code: no spelling marks, no automatic capitals or corrections. */}
          <textarea
            ref={editor}
            aria-labelledby="graphql-query-title"
            spellcheck={false}
            autocapitalize="off"
            autocorrect="off"
            value={props.query}
            onInput={(event) => {
              const area = event.currentTarget as HTMLTextAreaElement;
              setCaret(area.selectionStart);
              props.setQuery(area.value);
              completion.open();
            }}
            onKeyDown={(event) => completion.onKey(event)}
            onClick={completion.close}
            onBlur={completion.close}
          />
          <CompletionList completion={completion} label={(word) => word} />
        </div>
        <div class="console-tools">
          <CopyCurl plan={props.curl} />
        </div>
        <ConsoleHistory runs={props.history} choose={(run) => props.setQuery(run.query)} />
      </section>
      <section class="graphql-result">
        <h2>Result</h2>
        <ErrorMessage text={props.error} />
        <pre>{graphqlResultText(props.result)}</pre>
      </section>
    </div>
  );
}
