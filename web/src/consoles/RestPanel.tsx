// The REST console: method, path (with suggested routes) and body on the left with the history, the
// answer (status line, headers, body) on the right. Its actions live in actions/rest.ts.
import { useMemo } from "preact/hooks";
import type { ClassRecord } from "../types";
import type { WorkbenchView } from "../view";
import {
  REST_METHODS,
  buildRestRequest,
  methodTakesBody,
  refusalOf,
  responseText,
  statusLine,
  type RestAnswer,
  type RestMethod,
} from "../logic/restConsole";
import type { RestRun } from "../logic/consoleHistory";
import { matchRoutes, restRoutes, type RouteSuggestion } from "../logic/completion";
import { curlAuthHeaders, curlCommand } from "../logic/curl";
import { onRunShortcut } from "../logic/runShortcut";
import { ErrorMessage } from "../panels/ErrorMessage";
import { ConsoleHistory } from "./ConsoleHistory";
import { CompletionList, useCompletion } from "./CompletionList";
import { CopyCurl, type CurlPlan } from "./CopyCurl";

interface RestPanelProps {
  method: RestMethod;
  path: string;
  body: string;
  sending: boolean;
  answer: RestAnswer | null;
  error: string;
  history: readonly RestRun[];
  classes: readonly ClassRecord[];
  setMethod(method: RestMethod): void;
  setPath(path: string): void;
  setBody(body: string): void;
  send(): void;
  chooseRoute(route: RouteSuggestion): void;
  replay(run: RestRun): void;
  curl(): CurlPlan;
}

export function restPanelProps(view: WorkbenchView): RestPanelProps {
  const { connection, schema, consoles, set, actions } = view;
  return {
    method: consoles.restMethod,
    path: consoles.restPath,
    body: consoles.restBody,
    sending: consoles.restSending,
    answer: consoles.restAnswer,
    error: consoles.restError,
    history: consoles.restHistory,
    classes: schema.classes,
    setMethod: set.consoles.setRestMethod,
    setPath: set.consoles.setRestPath,
    setBody: set.consoles.setRestBody,
    send: () => void actions.sendRestRequest(),
    chooseRoute: actions.chooseRestRoute,
    replay: actions.replayRestRun,
    curl: () => {
      const auth = curlAuthHeaders(connection.authHeaders);
      const plan = buildRestRequest(consoles.restMethod, consoles.restPath, consoles.restBody, connection.baseUrl, auth);
      return "refusal" in plan ? plan : { command: curlCommand(plan.request) };
    },
  };
}

// Paths and bodies are code: no spelling marks, no automatic capitals or corrections.
const CODE_FIELD = { spellcheck: false, autocapitalize: "off", autocorrect: "off" } as const;

const valueOf = (event: Event) => (event.currentTarget as HTMLInputElement).value;

export function RestPanel(props: RestPanelProps) {
  const routes = useMemo(() => restRoutes(props.classes), [props.classes]);
  const matches = useMemo(() => matchRoutes(routes, props.path), [routes, props.path]);
  const completion = useCompletion(matches, props.chooseRoute);
  const send = () => {
    if (!props.sending) props.send();
  };
  return (
    <div
      class="query-grid rest-console"
      onKeyDown={onRunShortcut(send)}
    >
      <section class="rest-request">
        <div class="panel-title">
          <h2 id="rest-request-title">REST Request</h2>
          <button type="button" class="rest-send" disabled={props.sending} onClick={send}>
            {props.sending ? "Sending..." : "Send"}
          </button>
        </div>
        <div class="rest-line">
          <select
            class="rest-method"
            aria-label="Method"
            value={props.method}
            onChange={(event) => props.setMethod(valueOf(event) as RestMethod)}
          >
            {REST_METHODS.map((method) => (
              <option key={method} value={method}>
                {method}
              </option>
            ))}
          </select>
          <div class="completion-anchor">
            <input
              class="rest-path"
              aria-label="Path"
              {...CODE_FIELD}
              value={props.path}
              onInput={(event) => {
                props.setPath(valueOf(event));
                completion.open();
              }}
              onKeyDown={(event) => completion.onKey(event)}
              onBlur={completion.close}
            />
            <CompletionList completion={completion} label={(route) => route.method + " " + route.path} />
          </div>
        </div>
        {methodTakesBody(props.method) && (
          <textarea
            class="rest-body"
            aria-label="Body"
            {...CODE_FIELD}
            value={props.body}
            onInput={(event) => props.setBody(valueOf(event))}
          />
        )}
        <div class="console-tools">
          <CopyCurl plan={props.curl} />
        </div>
        <ConsoleHistory runs={props.history} choose={props.replay} />
      </section>
      <section class="rest-result">
        <h2>Response</h2>
        <ErrorMessage text={props.error} />
        {props.answer && <Answer answer={props.answer} />}
      </section>
    </div>
  );
}

function Answer({ answer }: { answer: RestAnswer }) {
  return (
    <>
      <ErrorMessage text={refusalOf(answer)} />
      <p class="rest-status">{statusLine(answer)}</p>
      <details class="rest-headers">
        <summary>Headers</summary>
        <dl>
          {answer.headers.map(([name, value]) => (
            <>
              <dt>{name}</dt>
              <dd>{value}</dd>
            </>
          ))}
        </dl>
      </details>
      <pre class="rest-response">{responseText(answer.body)}</pre>
    </>
  );
}
