// The workbench: the one stateful component. It holds each area's state (one reducer per area, see
// areaState.ts), derives the derived values (each memoised on exactly its inputs), builds the actions
// once, and draws the panels from props.
//
// How a tab plugs in:
//  - area: <area>/area.ts holds the area's state type, its initial value, the named changes other areas
//    may make to it, and the interface of its actions. A new state member is a member there and nowhere
//    else; a new area is one more module there and one more line in state.ts, view.ts and below.
//  - actions: <area>/actions.ts (or <what>Actions.ts) exports create<Tab>Actions(ctx). The factory reads
//    the state with ctx.get().<area> at the moment an action runs, writes its own area with
//    ctx.set.<area>.setX(...) and another's only through that area's named changes, sends requests with
//    ctx.fetch (workbenchFetch), and reaches other modules' actions with ctx.actions(). The interface
//    joins WorkbenchActions in view.ts; the tab's chunk adds the actions when it arrives.
//  - panel: <area>/<Tab>Panel.tsx exports the panel and <tab>PanelProps(view), which picks the panel's
//    props from its own area and the few values it reads from others. tabs/<tab>.tsx joins the
//    panel and its actions into the tab's chunk (tabCode.ts), which loads when the tab first opens; the
//    content area draws it, so WorkbenchApp needs no edit when a panel grows.
import { useLayoutEffect, useMemo, useRef } from "preact/hooks";
import type { TabCode, WorkbenchSetters, WorkbenchSnapshot, WorkbenchView } from "./view";
import { INITIAL_STATE, createSnapshot } from "./state";
import { useArea } from "./areaState";
import { createWorkbenchActions } from "./actions";
import { workbenchFetch, type WorkbenchFetch } from "./transport/workbenchFetch";
import { unreachableAfter } from "./logic/connectionPill";
import { isDesktopHost } from "./transport/hostInvoke";
import { hasVectorizer } from "./logic/schema";
import { contentKindFor } from "./logic/tabs";
import type { NavigationState } from "./navigation/area";
import { Rail, railProps } from "./schema/Rail";
import { TopBar, topBarProps } from "./schema/TopBar";
import { TabBar, tabBarProps } from "./navigation/TabBar";
import { OverviewPanel, overviewPanelProps } from "./schema/OverviewPanel";
import { ConnectPrompt } from "./connection/ConnectPrompt";
import { TenantBar, tenantBarProps } from "./tenants/TenantBar";
import { importTab, tabLoadFailure } from "./tabCode";

export function WorkbenchApp() {
  const [connection, setConnection] = useArea(INITIAL_STATE.connection);
  const [schema, setSchema] = useArea(INITIAL_STATE.schema);
  const [navigation, setNavigation] = useArea<NavigationState<TabCode>>(INITIAL_STATE.navigation);
  const [objects, setObjects] = useArea(INITIAL_STATE.objects);
  const [insert, setInsert] = useArea(INITIAL_STATE.insert);
  const [consoles, setConsoles] = useArea(INITIAL_STATE.consoles);
  const [tenants, setTenants] = useArea(INITIAL_STATE.tenants);

  // Derived values: each recomputed only when its own inputs change.
  const snapshotOf = useMemo(createSnapshot, []);
  const snapshot: WorkbenchSnapshot = snapshotOf({ connection, schema, navigation, objects, insert, consoles, tenants });
  const latest = useRef(snapshot);
  latest.current = snapshot;

  // Setters never change, so the actions are built once.
  const set: WorkbenchSetters = useMemo(
    () => ({
      connection: setConnection,
      schema: setSchema,
      navigation: setNavigation,
      objects: setObjects,
      insert: setInsert,
      consoles: setConsoles,
      tenants: setTenants,
    }),
    [],
  );
  const actions = useMemo(() => {
    // Every request of the connection tells the pill whether the server answered.
    const fetch: WorkbenchFetch = (target, init) =>
      workbenchFetch(target, init, (url, outcome) => {
        const connected = latest.current.connection.connected;
        if (connected !== null && url.startsWith(connected.baseUrl + "/")) {
          set.connection.setUnreachable((before) => unreachableAfter(before, outcome));
        }
      });
    return createWorkbenchActions({ get: () => latest.current, set, fetch, isDesktopHost, importTab });
  }, [set]);

  // Vector search needs a vectorizer: fall back to browsing when the current class has none.
  // Runs at start and whenever the current class gains or loses one, also to or from no class;
  // before the browser paints, so a disabled mode is never drawn as the active one.
  const { currentClass } = snapshot.schema;
  useLayoutEffect(() => {
    if (!hasVectorizer(currentClass)) {
      set.objects.setSearchMode((mode) => (mode === "semantic" || mode === "hybrid" ? "browse" : mode));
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

function Content({ view }: { view: WorkbenchView }) {
  switch (contentKindFor(view.navigation.activeTab, view.schema.currentClass !== undefined)) {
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
  const tab = view.navigation.activeTab;
  if (tab === "overview") return null;
  const code = view.navigation.tabCode[tab];
  if (code === "failed") return <p class="error-message">{tabLoadFailure(tab)}</p>;
  return typeof code === "object" ? code.render(view) : null;
}
