// The left rail: brand, connection form and class navigation.
import { memo } from "../panels/memo";
import type { ClassRecord, ConnectionType } from "../types";
import type { WorkbenchView } from "../view";
import type { Setter } from "../areaState";
import { DEFAULT_ENDPOINT, EXAMPLE_CLUSTER_HOST } from "../settings";
import { logoSource } from "../logic/brand";
import { className, propertyCount } from "../logic/schema";
import { CollectionIcon } from "./CollectionIcon";
import { ErrorMessage } from "../panels/ErrorMessage";

export interface RailProps {
  endpointInput: string;
  connectionType: ConnectionType;
  apiKey: string;
  apiKeyVisible: boolean;
  targetClass: string;
  classSearch: string;
  classes: readonly ClassRecord[];
  visibleClasses: readonly ClassRecord[];
  currentClassName: string | undefined;
  schemaLoaded: boolean;
  connecting: boolean;
  connectionError: string;
  setEndpointInput: Setter<string>;
  setApiKey: Setter<string>;
  setApiKeyVisible: Setter<boolean>;
  setTargetClass: Setter<string>;
  setClassSearch: Setter<string>;
  connect(): void;
  chooseConnectionType(type: ConnectionType): void;
  chooseClass(name: string): void;
}

export function railProps(view: WorkbenchView): RailProps {
  const { connection, schema, set, actions } = view;
  return {
    endpointInput: connection.endpointInput,
    connectionType: connection.connectionType,
    apiKey: connection.apiKey,
    apiKeyVisible: connection.apiKeyVisible,
    targetClass: connection.targetClass,
    classSearch: schema.classSearch,
    classes: schema.classes,
    visibleClasses: schema.visibleClasses,
    currentClassName: schema.currentClass ? className(schema.currentClass) : undefined,
    schemaLoaded: schema.schema !== null,
    connecting: connection.connecting,
    connectionError: connection.connectionError,
    setEndpointInput: set.connection.setEndpointInput,
    setApiKey: set.connection.setApiKey,
    setApiKeyVisible: set.connection.setApiKeyVisible,
    setTargetClass: set.connection.setTargetClass,
    setClassSearch: set.schema.setClassSearch,
    connect: actions.connect,
    chooseConnectionType: actions.chooseConnectionType,
    chooseClass: actions.chooseClass,
  };
}

export function Rail(props: RailProps) {
  return (
    <aside class="left-rail">
      <BrandBlock />
      <ConnectionForm {...props} />
      <ClassNav
        classes={props.classes}
        visibleClasses={props.visibleClasses}
        currentClassName={props.currentClassName}
        targetClass={props.targetClass}
        classSearch={props.classSearch}
        schemaLoaded={props.schemaLoaded}
        connecting={props.connecting}
        setClassSearch={props.setClassSearch}
        connect={props.connect}
        chooseClass={props.chooseClass}
      />
    </aside>
  );
}

function BrandBlock() {
  return (
    <div class="brand-block">
      <img
        class="brand-mark brand-mark-large"
        src={logoSource(typeof window === "undefined" ? undefined : (window as { __KORVANE_LOGO_URI__?: unknown }))}
        alt="Korvane DB logo"
      />
      <div>
        <strong>Korvane DB</strong>
        <p>Vector DB Workbench</p>
      </div>
    </div>
  );
}

const CONNECTION_TYPES: readonly { value: ConnectionType; text: string }[] = [
  { value: "local", text: "Local" },
  { value: "cluster", text: "Cluster" },
];

function inputText(event: Event): string {
  return (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;
}

function ConnectionForm(props: RailProps) {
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
      {cluster && (
        <>
          <label for="apiKey">API Key</label>
          <div class="input-with-action">
            <input
              id="apiKey"
              type={props.apiKeyVisible ? "text" : "password"}
              value={props.apiKey}
              placeholder="Enter Weaviate Cloud API key"
              autocomplete="off"
              onInput={(event) => props.setApiKey(inputText(event))}
            />
            <button type="button" class="icon-btn" onClick={() => props.setApiKeyVisible((visible) => !visible)}>
              {props.apiKeyVisible ? "Hide" : "Show"}
            </button>
          </div>
        </>
      )}
      <button type="submit" disabled={props.connecting}>
        {props.connecting ? "Connecting..." : "Connect"}
      </button>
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
          : "Local mode: connects directly without custom auth headers. You can also point it to a local proxy like http://localhost:8787."}
      </p>
      {cluster && <p class="connection-help">Expected cluster host format: {EXAMPLE_CLUSTER_HOST}</p>}
      <ErrorMessage text={props.connectionError} />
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

interface ClassNavProps {
  classes: readonly ClassRecord[];
  visibleClasses: readonly ClassRecord[];
  currentClassName: string | undefined;
  targetClass: string;
  classSearch: string;
  schemaLoaded: boolean;
  connecting: boolean;
  setClassSearch: Setter<string>;
  connect(): void;
  chooseClass(name: string): void;
}

const ClassNav = memo(function ClassNav(props: ClassNavProps) {
  const note =
    props.classes.length === 0
      ? "Connect to load classes."
      : props.visibleClasses.length === 0
        ? "No classes match your filter."
        : null;
  return (
    <div class="nav-section">
      <div class="nav-heading sidebar-heading">
        <span>
          {"Classes (" + props.classes.length + ")"}
          {props.targetClass !== "" && " • Filtered to: " + props.targetClass}
        </span>
        <button
          type="button"
          class="refresh-chip"
          disabled={props.connecting || !props.schemaLoaded}
          onClick={() => props.connect()}
        >
          ↻
        </button>
      </div>
      <input
        class="class-search"
        type="text"
        value={props.classSearch}
        placeholder="Search classes..."
        onInput={(event) => props.setClassSearch(inputText(event))}
      />
      <div class="class-tree">
        {props.visibleClasses.map((cls) => (
          <ClassButton
            key={cls}
            cls={cls}
            active={className(cls) === props.currentClassName}
            chooseClass={props.chooseClass}
          />
        ))}
      </div>
      {note !== null && <p class="muted-note">{note}</p>}
    </div>
  );
});

interface ClassButtonProps {
  cls: ClassRecord;
  active: boolean;
  chooseClass(name: string): void;
}

const ClassButton = memo(function ClassButton({ cls, active, chooseClass }: ClassButtonProps) {
  const name = className(cls);
  return (
    <button type="button" class={active ? "active" : undefined} onClick={() => chooseClass(name)}>
      <span class="collection-icon">
        <CollectionIcon class="schema-icon" />
      </span>
      <span class="class-meta">
        <strong>{name}</strong>
        <small>{propertyCount(cls) + " fields"}</small>
      </span>
    </button>
  );
});
