// The rail's connection form: type, URI, the key (in either type), Connect (or Cancel while an attempt
// runs), the target class, the help texts and the last attempt's failure.
import { memo } from "../panels/memo";
import type { ClassRecord, ConnectionType } from "../types";
import type { WorkbenchView } from "../view";
import type { Setter } from "../areaState";
import { DEFAULT_ENDPOINT, EXAMPLE_CLUSTER_HOST } from "../settings";
import { className } from "../logic/schema";
import { ErrorMessage } from "../panels/ErrorMessage";

export interface ConnectionFormProps {
  endpointInput: string;
  connectionType: ConnectionType;
  apiKey: string;
  apiKeyVisible: boolean;
  targetClass: string;
  classes: readonly ClassRecord[];
  connecting: boolean;
  connectionError: string;
  connectionHint: string;
  attemptWithKey: boolean;
  pending: boolean;
  setEndpointInput: Setter<string>;
  setApiKey: Setter<string>;
  setApiKeyVisible: Setter<boolean>;
  setTargetClass: Setter<string>;
  connect(): void;
  cancelConnect(): void;
  chooseConnectionType(type: ConnectionType): void;
}

export function connectionFormProps(view: WorkbenchView): ConnectionFormProps {
  const { connection, schema, set, actions } = view;
  return {
    endpointInput: connection.endpointInput,
    connectionType: connection.connectionType,
    apiKey: connection.apiKey,
    apiKeyVisible: connection.apiKeyVisible,
    targetClass: connection.targetClass,
    classes: schema.classes,
    connecting: connection.connecting,
    connectionError: connection.connectionError,
    connectionHint: connection.connectionHint,
    attemptWithKey: connection.attemptWithKey,
    pending: connection.pending,
    setEndpointInput: set.connection.setEndpointInput,
    setApiKey: set.connection.setApiKey,
    setApiKeyVisible: set.connection.setApiKeyVisible,
    setTargetClass: set.connection.setTargetClass,
    connect: actions.connect,
    cancelConnect: actions.cancelConnect,
    chooseConnectionType: actions.chooseConnectionType,
  };
}

const CONNECTION_TYPES: readonly { value: ConnectionType; text: string }[] = [
  { value: "local", text: "Local" },
  { value: "cluster", text: "Cluster" },
];

// A refusal of a connect that sent no key: the server wants one.
const NEEDS_KEY = "This server needs an API key. Enter it under API key (optional) and connect again.";

function keyHint(cluster: boolean, props: ConnectionFormProps): string | undefined {
  return !cluster && !props.attemptWithKey && /^Weaviate returned 401\b/.test(props.connectionError) ? NEEDS_KEY : undefined;
}

export function inputText(event: Event): string {
  return (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;
}

export function ConnectionForm(props: ConnectionFormProps) {
  const cluster = props.connectionType === "cluster";
  const submit = (event: Event) => {
    // The page never reloads; Enter while an attempt runs submits nothing.
    event.preventDefault();
    if (!props.connecting) props.connect();
  };
  return (
    <form class="connection-panel" onSubmit={submit}>
      <label>Connection Type</label>
      <div class="connection-type-group" role="radiogroup" aria-label="Connection Type">
        {CONNECTION_TYPES.map(({ value, text }) => (
          <label class="connection-type-option" key={value}>
            <input
              type="radio"
              name="connectionType"
              value={value}
              checked={props.connectionType === value}
              onChange={() => props.chooseConnectionType(value)}
            />
            <span>{text}</span>
          </label>
        ))}
      </div>
      <label for="endpoint">Connection URI</label>
      <input
        id="endpoint"
        type="text"
        value={props.endpointInput}
        placeholder={DEFAULT_ENDPOINT}
        onInput={(event) => props.setEndpointInput(inputText(event))}
      />
      <label for="apiKey">{cluster ? "API Key" : "API key (optional)"}</label>
      <div class="input-with-action">
        <input
          id="apiKey"
          type={props.apiKeyVisible ? "text" : "password"}
          value={props.apiKey}
          placeholder={cluster ? "Enter Weaviate Cloud API key" : "Only for a server with API-key authentication"}
          autocomplete="off"
          onInput={(event) => props.setApiKey(inputText(event))}
        />
        <button type="button" class="icon-btn" onClick={() => props.setApiKeyVisible((visible) => !visible)}>
          {props.apiKeyVisible ? "Hide" : "Show"}
        </button>
      </div>
      {props.pending && <p class="pending-note">Not applied until you connect again.</p>}
      {props.connecting ? (
        <button type="button" class="connect-cancel" onClick={props.cancelConnect}>
          Cancel
        </button>
      ) : (
        <button type="submit">Connect</button>
      )}
      <label for="targetClass">Target Class (optional)</label>
      <select id="targetClass" value={props.targetClass} onChange={(event) => props.setTargetClass(inputText(event))}>
        <option value="">All Classes</option>
        <ClassOptions classes={props.classes} />
      </select>
      <p class="connection-help">
        Leave empty or choose <strong>All Classes</strong> to load everything. Selecting one class loads only its
        schema and objects.
      </p>
      <p class="connection-help">
        {cluster
          ? "Cluster mode sends your API key as Authorization Bearer and X-Weaviate-Api-Key automatically."
          : props.apiKey.trim() === ""
            ? "Local mode: connects directly without custom auth headers. You can also point it to a local proxy like http://localhost:8787."
            : "Local mode sends your API key as Authorization Bearer and X-Weaviate-Api-Key."}
      </p>
      {cluster && <p class="connection-help">Expected cluster host format: {EXAMPLE_CLUSTER_HOST}</p>}
      <ErrorMessage
        text={props.connectionError}
        hint={props.connectionHint !== "" ? props.connectionHint : keyHint(cluster, props)}
      />
    </form>
  );
}

const ClassOptions = memo(function ClassOptions({ classes }: { classes: readonly ClassRecord[] }) {
  return (
    <>
      {classes.map((cls, index) => {
        const name = className(cls);
        return (
          <option key={index} value={name}>
            {name}
          </option>
        );
      })}
    </>
  );
});
