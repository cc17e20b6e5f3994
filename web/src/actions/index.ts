// Puts the actions modules together. Each module gets the same context and can reach the others'
// actions through ctx.actions() (for example Objects' loadObjects from the tab bar). The actions of a
// tab's own panel come with the tab's chunk and join through ctx.addActions when it arrives.
import type { ActionContext, TabCode, WorkbenchActions } from "../view";
import { createConnectionActions } from "../connection/actions";
import { createNavigationActions } from "../navigation/actions";
import { createTenantActions } from "../tenants/actions";

// `loaded`: tabs whose code is already here (the unit tests' workbench has every tab at once).
export function createWorkbenchActions(
  context: Omit<ActionContext, "actions" | "addActions">,
  loaded: readonly TabCode[] = [],
): WorkbenchActions {
  const all = {} as WorkbenchActions;
  const ctx: ActionContext = { ...context, actions: () => all, addActions: (more) => Object.assign(all, more) };
  Object.assign(all, createConnectionActions(ctx), createNavigationActions(ctx), createTenantActions(ctx));
  for (const code of loaded) if (code.createActions) ctx.addActions(code.createActions(ctx));
  return all;
}
