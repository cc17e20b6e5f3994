// The rail's and the tab bar's choices: class and tab.
import type { TabId } from "../types";
import type { ActionContext, TabCode } from "../view";
import { isTabEnabled } from "../logic/tabs";
import { isLazyTab } from "../tabCode";
import type { LazyTabId, NavigationActions } from "./area";
import { chooseCurrentClass } from "../schema/area";
import { forgetListedObjects } from "../objects/area";

export function createNavigationActions(ctx: ActionContext): NavigationActions {
  const { set } = ctx;
  // One import per tab at a time; a failed one is forgotten, so that opening the tab again retries.
  const loads = new Map<LazyTabId, Promise<TabCode | undefined>>();

  function loadTabCode(tab: LazyTabId): Promise<TabCode | undefined> {
    let load = loads.get(tab);
    if (load === undefined) {
      const settle = (state: TabCode | "failed") => set.navigation.setTabCode((states) => ({ ...states, [tab]: state }));
      set.navigation.setTabCode((states) => ({ ...states, [tab]: "loading" }));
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
    set.navigation.setActiveTab(tab);
    if (!isLazyTab(tab) || typeof ctx.get().navigation.tabCode[tab] === "object") {
      then?.();
      return;
    }
    void loadTabCode(tab).then((code) => {
      if (code !== undefined) then?.();
    });
  }

  // Another class: what was shown of the class before goes at once, and an open Objects tab lists the
  // new one.
  function selectClass(name: string, openSchema: boolean): void {
    const { classes, currentClass } = ctx.get().schema;
    const { activeTab } = ctx.get().navigation;
    const switched = currentClass?.class !== name;
    chooseCurrentClass(set.schema, name);
    const cls = classes.find((candidate) => candidate.class === name);
    if (cls) ctx.actions().resetClassWorkspace(cls);
    if (switched) forgetListedObjects(set.objects);
    if (openSchema || activeTab === "overview") showTab("schema");
    // The listing reads the current class from the state as drawn, which has the choice once the
    // page has drawn it (drawing runs before any timer).
    else if (switched && activeTab === "objects") setTimeout(() => void ctx.actions().loadObjects(), 0);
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
    const { schema, currentClass } = ctx.get().schema;
    if (!isTabEnabled(tab, schema !== null, currentClass !== undefined)) return;
    // Every click on Objects lists again, also when the tab is already open.
    showTab(tab, tab === "objects" ? () => void ctx.actions().loadObjects() : undefined);
  }

  return { chooseClass, openClass, selectTab };
}
