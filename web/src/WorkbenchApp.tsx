// The workbench: the one stateful component. It owns every state variable, derives the derived values
// (each memoised on exactly its inputs), builds the actions once, and draws the panels from props.
//
// How a tab plugs in:
//  - actions: actions/<tab>.ts exports an interface and create<Tab>Actions(ctx). The factory reads the
//    state with ctx.get() at the moment an action runs, writes it with ctx.set.setX(...), sends requests
//    with ctx.fetch (workbenchFetch), and reaches other modules' actions with ctx.actions(). The
//    interface joins WorkbenchActions in view.ts; the tab's chunk adds the actions when it arrives.
//  - panel: panels/<Tab>Panel.tsx exports the panel and <tab>PanelProps(view), which picks the panel's
//    props from the view (state, derived values, view.set, view.actions). tabs/<tab>.tsx joins the
//    panel and its actions into the tab's chunk (tabCode.ts), which loads when the tab first opens;
//    the content area draws it, so WorkbenchApp needs no edit when a panel grows.
//  - state: every state variable lives in useWorkbenchState below, one per member of INITIAL_STATE
//    (state.ts); a new one is a member there and in WorkbenchState (view.ts), and none elsewhere.
import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { ClassRecord } from "./types";
import type { WorkbenchSetters, WorkbenchSnapshot, WorkbenchState, WorkbenchView } from "./view";
import { INITIAL_STATE, STATE_KEYS, setterNameOf } from "./state";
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
import { ConnectPrompt } from "./panels/ConnectPrompt";
import { TenantBar, tenantBarProps } from "./panels/TenantBar";
import { importTab, tabLoadFailure } from "./tabCode";

export function WorkbenchApp() {
  const [state, set] = useWorkbenchState();
  const { schema, targetClass, classSearch, selectedClassName, connectionType, endpointInput, apiKey } = state;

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
    ...state,
    classes, visibleClasses, currentClass, isCluster, baseUrl, endpointHost, authHeaders,
  };
  const latest = useRef(snapshot);
  latest.current = snapshot;

  // State setters never change, so the actions are built once.
  const actions = useMemo(
    () => createWorkbenchActions({ get: () => latest.current, set, fetch: workbenchFetch, isDesktopHost, importTab }),
    [set],
  );

  // Vector search needs a vectorizer: fall back to browsing when the current class has none.
  // Runs at start and whenever the current class gains or loses one, also to or from no class;
  // before the browser paints, so a disabled mode is never drawn as the active one.
  useLayoutEffect(() => {
    if (!hasVectorizer(currentClass)) {
      set.setSearchMode((mode) => (mode === "semantic" || mode === "hybrid" ? "browse" : mode));
    }
  }, [hasVectorizer(currentClass)]);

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

// One state variable per member of INITIAL_STATE, always in the same order, and their setters in one
// record built once (a state setter never changes).
function useWorkbenchState(): [WorkbenchState, WorkbenchSetters] {
  const state = {} as Record<string, unknown>;
  const setters = {} as Record<string, unknown>;
  for (const key of STATE_KEYS) {
    [state[key], setters[setterNameOf(key)]] = useState(INITIAL_STATE[key]);
  }
  const set = useMemo(() => setters as WorkbenchSetters, []);
  return [state as unknown as WorkbenchState, set];
}

function Content({ view }: { view: WorkbenchView }) {
  switch (contentKindFor(view.activeTab, view.currentClass !== undefined)) {
    case "overview":
      return <OverviewPanel {...overviewPanelProps(view)} />;
    case "connect-prompt":
      return <ConnectPrompt />;
    case "tab":
      return (
        <section class="content-panel">
          <TenantBar {...tenantBarProps(view)} />
          {tabPanel(view)}
        </section>
      );
  }
}

// A tab's panel once its chunk is there; nothing for the moment while it is on its way.
function tabPanel(view: WorkbenchView) {
  const tab = view.activeTab;
  if (tab === "overview") return null;
  const code = view.tabCode[tab];
  if (code === "failed") return <p class="error-message">{tabLoadFailure(tab)}</p>;
  return typeof code === "object" ? code.render(view) : null;
}
