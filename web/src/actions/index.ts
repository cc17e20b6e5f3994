// Puts the actions modules together. Each module gets the same context and can reach the others'
// actions through ctx.actions() (for example Objects' loadObjects from the tab bar).
import type { ActionContext, WorkbenchActions } from "../view";
import { createConnectionActions } from "./connection";
import { createNavigationActions } from "./navigation";
import { createObjectsActions } from "./objects";
import { createInsertActions } from "./insert";
import { createGraphqlActions } from "./graphql";

export function createWorkbenchActions(context: Omit<ActionContext, "actions">): WorkbenchActions {
  const all = {} as WorkbenchActions;
  const ctx: ActionContext = { ...context, actions: () => all };
  Object.assign(
    all,
    createConnectionActions(ctx),
    createNavigationActions(ctx),
    createObjectsActions(ctx),
    createInsertActions(ctx),
    createGraphqlActions(ctx),
  );
  return all;
}
