// The workbench: the one stateful component. It owns every state variable, derives the derived values
// (each memoised on exactly its inputs), builds the actions once, and draws the panels from props.
//
// How a tab plugs in:
//  - actions: actions/<tab>.ts exports an interface and create<Tab>Actions(ctx). The factory reads the
//    state with ctx.get() at the moment an action runs, writes it with ctx.set.setX(...), sends requests
//    with ctx.fetch (workbenchFetch), and reaches other modules' actions with ctx.actions(). The
//    interface joins WorkbenchActions in view.ts; actions/index.ts already calls every factory.
//  - panel: panels/<Tab>Panel.tsx exports the panel and <tab>PanelProps(view), which picks the panel's
//    props from the view (state, derived values, view.set, view.actions). WorkbenchApp renders
//    <XPanel {...xPanelProps(view)} /> in the content area, so it needs no edit when a panel grows.
//  - state: every state variable already lives below, started from INITIAL_STATE (state.ts); add none
//    elsewhere.
import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { ClassRecord } from "./types";
import type { WorkbenchSetters, WorkbenchSnapshot, WorkbenchView } from "./view";
import { INITIAL_STATE } from "./state";
import { createWorkbenchActions } from "./actions";
import { workbenchFetch } from "./transport/workbenchFetch";
import { isDesktopHost } from "./transport/hostInvoke";
import { endpointHostOf, normalizeEndpoint } from "./logic/endpoint";
import { buildAuthHeaders } from "./logic/auth";
import { classesOf, currentClassOf, hasVectorizer, visibleClassesOf } from "./logic/schema";
import { contentKindFor } from "./logic/tabs";
import { Rail, railProps } from "./panels/Rail";
import { TopBar, topBarProps } from "./panels/TopBar";
import { TabBar, tabBarProps } from "./panels/TabBar";
import { OverviewPanel, overviewPanelProps } from "./panels/OverviewPanel";
import { SchemaPanel, schemaPanelProps } from "./panels/SchemaPanel";
import { RawPanel, rawPanelProps } from "./panels/RawPanel";
import { ObjectsPanel, objectsPanelProps } from "./panels/ObjectsPanel";
import { InsertPanel, insertPanelProps } from "./panels/InsertPanel";
import { GraphqlPanel, graphqlPanelProps } from "./panels/GraphqlPanel";
import { ConnectPrompt } from "./panels/ConnectPrompt";

export function WorkbenchApp() {
  // Connection form and rail
  const [endpointInput, setEndpointInput] = useState(INITIAL_STATE.endpointInput);
  const [connectionType, setConnectionType] = useState(INITIAL_STATE.connectionType);
  const [apiKey, setApiKey] = useState(INITIAL_STATE.apiKey);
  const [apiKeyVisible, setApiKeyVisible] = useState(INITIAL_STATE.apiKeyVisible);
  const [targetClass, setTargetClass] = useState(INITIAL_STATE.targetClass);
  const [classSearch, setClassSearch] = useState(INITIAL_STATE.classSearch);
  // Connection and schema
  const [schema, setSchema] = useState(INITIAL_STATE.schema);
  const [selectedClassName, setSelectedClassName] = useState(INITIAL_STATE.selectedClassName);
  const [activeTab, setActiveTab] = useState(INITIAL_STATE.activeTab);
  const [connecting, setConnecting] = useState(INITIAL_STATE.connecting);
  const [connectionError, setConnectionError] = useState(INITIAL_STATE.connectionError);
  // Objects tab
  const [objects, setObjects] = useState(INITIAL_STATE.objects);
  const [objectsLoading, setObjectsLoading] = useState(INITIAL_STATE.objectsLoading);
  const [objectsError, setObjectsError] = useState(INITIAL_STATE.objectsError);
  const [resultLimit, setResultLimit] = useState(INITIAL_STATE.resultLimit);
  const [searchMode, setSearchMode] = useState(INITIAL_STATE.searchMode);
  const [searchText, setSearchText] = useState(INITIAL_STATE.searchText);
  const [certainty, setCertainty] = useState(INITIAL_STATE.certainty);
  const [editingObjectId, setEditingObjectId] = useState(INITIAL_STATE.editingObjectId);
  const [editPayload, setEditPayload] = useState(INITIAL_STATE.editPayload);
  const [savingEdit, setSavingEdit] = useState(INITIAL_STATE.savingEdit);
  const [editError, setEditError] = useState(INITIAL_STATE.editError);
  const [pendingDeleteId, setPendingDeleteId] = useState(INITIAL_STATE.pendingDeleteId);
  const [deleting, setDeleting] = useState(INITIAL_STATE.deleting);
  // GraphQL console (a result of undefined means none yet; null is a document of its own)
  const [graphqlQuery, setGraphqlQuery] = useState(INITIAL_STATE.graphqlQuery);
  const [graphqlResult, setGraphqlResult] = useState(INITIAL_STATE.graphqlResult);
  const [graphqlRunning, setGraphqlRunning] = useState(INITIAL_STATE.graphqlRunning);
  const [graphqlError, setGraphqlError] = useState(INITIAL_STATE.graphqlError);
  const [graphqlOffFor, setGraphqlOffFor] = useState(INITIAL_STATE.graphqlOffFor);
  // Insert tab
  const [insertPayload, setInsertPayload] = useState(INITIAL_STATE.insertPayload);
  const [insertMode, setInsertMode] = useState(INITIAL_STATE.insertMode);
  const [importFileName, setImportFileName] = useState(INITIAL_STATE.importFileName);
  const [insertSubmitting, setInsertSubmitting] = useState(INITIAL_STATE.insertSubmitting);
  const [insertResult, setInsertResult] = useState(INITIAL_STATE.insertResult);
  const [insertError, setInsertError] = useState(INITIAL_STATE.insertError);

  // Derived values: each recomputed only when its own inputs change.
  const classes = useMemo(() => classesOf(schema), [schema]);
  const visibleClasses = useMemo(
    () => visibleClassesOf(classes, targetClass, classSearch),
    [classes, targetClass, classSearch],
  );
  const currentClass: ClassRecord | undefined = useMemo(
    () => currentClassOf(classes, selectedClassName),
    [classes, selectedClassName],
  );
  const isCluster = connectionType === "cluster";
  const baseUrl = useMemo(() => normalizeEndpoint(endpointInput), [endpointInput]);
  const endpointHost = useMemo(() => endpointHostOf(baseUrl), [baseUrl]);
  const authHeaders = useMemo(() => buildAuthHeaders(isCluster, apiKey), [isCluster, apiKey]);

  const snapshot: WorkbenchSnapshot = {
    endpointInput, connectionType, apiKey, apiKeyVisible, targetClass, classSearch,
    schema, selectedClassName, activeTab, connecting, connectionError,
    objects, objectsLoading, objectsError, resultLimit, searchMode, searchText, certainty,
    editingObjectId, editPayload, savingEdit, editError, pendingDeleteId, deleting,
    graphqlQuery, graphqlResult, graphqlRunning, graphqlError, graphqlOffFor,
    insertPayload, insertMode, importFileName, insertSubmitting, insertResult, insertError,
    classes, visibleClasses, currentClass, isCluster, baseUrl, endpointHost, authHeaders,
  };
  const latest = useRef(snapshot);
  latest.current = snapshot;

  // State setters never change, so the setters record and the actions are built once.
  const set: WorkbenchSetters = useMemo(
    () => ({
      setEndpointInput, setConnectionType, setApiKey, setApiKeyVisible, setTargetClass, setClassSearch,
      setSchema, setSelectedClassName, setActiveTab, setConnecting, setConnectionError,
      setObjects, setObjectsLoading, setObjectsError, setResultLimit, setSearchMode, setSearchText, setCertainty,
      setEditingObjectId, setEditPayload, setSavingEdit, setEditError, setPendingDeleteId, setDeleting,
      setGraphqlQuery, setGraphqlResult, setGraphqlRunning, setGraphqlError, setGraphqlOffFor,
      setInsertPayload, setInsertMode, setImportFileName, setInsertSubmitting, setInsertResult, setInsertError,
    }),
    [],
  );
  const actions = useMemo(
    () => createWorkbenchActions({ get: () => latest.current, set, fetch: workbenchFetch, isDesktopHost }),
    [set],
  );

  // Vector search needs a vectorizer: fall back to browsing when the current class has none.
  // Runs at start and whenever the current class's vectorizer changes, also to or from no class;
  // before the browser paints, so a disabled mode is never drawn as the active one.
  useLayoutEffect(() => {
    if (!hasVectorizer(currentClass)) {
      setSearchMode((mode) => (mode === "semantic" || mode === "hybrid" ? "browse" : mode));
    }
  }, [currentClass === undefined, currentClass?.vectorizer]);

  const view: WorkbenchView = { ...snapshot, set, actions };

  return (
    <main class="compass-shell">
      <Rail {...railProps(view)} />
      <section class="workspace">
        <TopBar {...topBarProps(view)} />
        <TabBar {...tabBarProps(view)} />
        <Content view={view} />
      </section>
    </main>
  );
}

function Content({ view }: { view: WorkbenchView }) {
  switch (contentKindFor(view.activeTab, view.currentClass !== undefined)) {
    case "overview":
      return <OverviewPanel {...overviewPanelProps(view)} />;
    case "connect-prompt":
      return <ConnectPrompt />;
    case "tab":
      return <section class="content-panel">{tabPanel(view)}</section>;
  }
}

function tabPanel(view: WorkbenchView) {
  switch (view.activeTab) {
    case "schema":
      return <SchemaPanel {...schemaPanelProps(view)} />;
    case "objects":
      return <ObjectsPanel {...objectsPanelProps(view)} />;
    case "insert":
      return <InsertPanel {...insertPanelProps(view)} />;
    case "graphql":
      return <GraphqlPanel {...graphqlPanelProps(view)} />;
    case "raw":
      return <RawPanel {...rawPanelProps(view)} />;
    case "overview":
      return null;
  }
}
