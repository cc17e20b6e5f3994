// The rail's and the tab bar's choices: connection type, class, tab.
import type { ConnectionType, TabId } from "../types";
import type { ActionContext } from "../view";
import { CLOUD_DOMAIN_SUFFIX, DEFAULT_ENDPOINT } from "../settings";
import { isTabEnabled } from "../logic/tabs";

export interface NavigationActions {
  chooseConnectionType(type: ConnectionType): void;
  chooseClass(name: string): void;
  openClass(name: string): void;
  selectTab(tab: TabId): void;
}

export function createNavigationActions(ctx: ActionContext): NavigationActions {
  const { set } = ctx;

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
    if (openSchema || activeTab === "overview") set.setActiveTab("schema");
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
    set.setActiveTab(tab);
    // Every click on Objects lists again, also when the tab is already open.
    if (tab === "objects") void ctx.actions().loadObjects();
  }

  return { chooseConnectionType, chooseClass, openClass, selectTab };
}
