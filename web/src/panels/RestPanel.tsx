// The REST console: method, path and body on the left, the answer (status line, headers, body) on the
// right. Its actions live in actions/rest.ts.
import type { WorkbenchView } from "../view";
import {
  REST_METHODS,
  methodTakesBody,
  refusalOf,
  responseText,
  statusLine,
  type RestAnswer,
  type RestMethod,
} from "../logic/restConsole";
import { ErrorMessage } from "./ErrorMessage";

export interface RestPanelProps {
  method: RestMethod;
  path: string;
  body: string;
  sending: boolean;
  answer: RestAnswer | null;
  error: string;
  setMethod(method: RestMethod): void;
  setPath(path: string): void;
  setBody(body: string): void;
  send(): void;
}

export function restPanelProps(view: WorkbenchView): RestPanelProps {
  return {
    method: view.restMethod,
    path: view.restPath,
    body: view.restBody,
    sending: view.restSending,
    answer: view.restAnswer,
    error: view.restError,
    setMethod: view.set.setRestMethod,
    setPath: view.set.setRestPath,
    setBody: view.set.setRestBody,
    send: () => void view.actions.sendRestRequest(),
  };
}

// Paths and bodies are code: no spelling marks, no automatic capitals or corrections.
const CODE_FIELD = { spellcheck: false, autocapitalize: "off", autocorrect: "off" } as const;

const valueOf = (event: Event) => (event.currentTarget as HTMLInputElement).value;

export function RestPanel(props: RestPanelProps) {
  return (
    <div class="query-grid rest-console">
      <section class="rest-request">
        <div class="panel-title">
          <h2 id="rest-request-title">REST Request</h2>
          <button type="button" class="rest-send" disabled={props.sending} onClick={props.send}>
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
          <input
            class="rest-path"
            aria-label="Path"
            {...CODE_FIELD}
            value={props.path}
            onInput={(event) => props.setPath(valueOf(event))}
          />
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
