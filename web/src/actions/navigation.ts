// The rail's and the tab bar's choices: connection type, class, tab.
import type { ConnectionType, TabId } from "../types";
import type { ActionContext } from "../view";
import { CLOUD_DOMAIN_SUFFIX, DEFAULT_ENDPOINT } from "../settings";
import { isTabEnabled } from "../logic/tabs";
import { isLazyTab, type LazyTabId, type TabCode } from "../tabCode";

export interface NavigationActions {
  chooseConnectionType(type: ConnectionType): void;
  chooseClass(name: string): void;
  openClass(name: string): void;
  selectTab(tab: TabId): void;
}

export function createNavigationActions(ctx: ActionContext): NavigationActions {
  const { set } = ctx;
  // One import per tab at a time; a failed one is forgotten, so that opening the tab again retries.
  const loads = new Map<LazyTabId, Promise<TabCode | undefined>>();

  function loadTabCode(tab: LazyTabId): Promise<TabCode | undefined> {
    let load = loads.get(tab);
    if (load === undefined) {
      const settle = (state: TabCode | "failed") => set.setTabCode((states) => ({ ...states, [tab]: state }));
      set.setTabCode((states) => ({ ...states, [tab]: "loading" }));
      load = ctx.importTab(tab).then(
        (code) => {
          if (code.createActions) ctx.addActions(code.createActions(ctx));
          settle(code);
          return code;
        },
        () => {
          loads.delete(tab);
          settle("failed");
          return undefined;
        },
      );
      loads.set(tab, load);
    }
    return load;
  }

  // Shows a tab; `then` runs once its code is there: at once when it already is.
  function showTab(tab: TabId, then?: () => void): void {
    set.setActiveTab(tab);
    if (!isLazyTab(tab) || typeof ctx.get().tabCode[tab] === "object") {
      then?.();
      return;
    }
    void loadTabCode(tab).then((code) => {
      if (code !== undefined) then?.();
    });
  }

  // Neither choice sends a request or drops the loaded schema.
  function chooseConnectionType(type: ConnectionType): void {
    set.setConnectionType(type);
    if (type === "local") {
      set.setEndpointInput((typed) =>
        typed.trim() === "" || typed.includes(CLOUD_DOMAIN_SUFFIX) ? DEFAULT_ENDPOINT : typed,
      );
    }
  }

  function selectClass(name: string, openSchema: boolean): void {
    const { classes, activeTab } = ctx.get();
    set.setSelectedClassName(name);
    const cls = classes.find((candidate) => candidate.class === name);
    if (cls) ctx.actions().resetClassWorkspace(cls);
    if (openSchema || activeTab === "overview") showTab("schema");
  }

  // From the rail: the tab stays, except that the Overview gives way to the class's schema.
  function chooseClass(name: string): void {
    selectClass(name, false);
  }

  // The Open button of an Overview card.
  function openClass(name: string): void {
    selectClass(name, true);
  }

  function selectTab(tab: TabId): void {
    const { schema, currentClass } = ctx.get();
    if (!isTabEnabled(tab, schema !== null, currentClass !== undefined)) return;
    // Every click on Objects lists again, also when the tab is already open.
    showTab(tab, tab === "objects" ? () => void ctx.actions().loadObjects() : undefined);
  }

  return { chooseConnectionType, chooseClass, openClass, selectTab };
}
