// What the actions and the panels are given: each area's state (with the values derived from it), each
// area's setters, and the actions. WorkbenchApp holds the areas; everything else receives them. The
// areas' own modules (<area>/area.ts) declare their state and their actions; they meet here, and none
// of them imports this module.
import type { ComponentChild } from "preact";
import type { WorkbenchFetch } from "./transport/workbenchFetch";
import type { ConnectionActions, ConnectionSetters, ConnectionView } from "./connection/area";
import type { SchemaSetters, SchemaView } from "./schema/area";
import type { LazyTabId, NavigationActions, NavigationSetters, NavigationState } from "./navigation/area";
import type { ExportActions, FilterActions, ObjectsActions, ObjectsSetters, ObjectsState } from "./objects/area";
import type { InsertActions, InsertSetters, InsertState } from "./insert/area";
import type { ConsolesSetters, ConsolesState, GraphqlActions, RestActions } from "./consoles/area";
import type { TenantActions, TenantsSetters, TenantsState } from "./tenants/area";

// Each area's state as last drawn; connection and schema with their derived values.
export interface WorkbenchSnapshot {
  connection: ConnectionView;
  schema: SchemaView;
  navigation: NavigationState<TabCode>;
  objects: ObjectsState;
  insert: InsertState;
  consoles: ConsolesState;
  tenants: TenantsState;
}

export interface WorkbenchSetters {
  connection: ConnectionSetters;
  schema: SchemaSetters;
  navigation: NavigationSetters<TabCode>;
  objects: ObjectsSetters;
  insert: InsertSetters;
  consoles: ConsolesSetters;
  tenants: TenantsSetters;
}

// What every actions module receives. `get` returns the state as last drawn, so an action reads the
// values at the moment it runs (also after an await); `set` holds each area's setters, which an action
// of another area uses only through the named changes of that area's module; `actions` reaches the
// actions of other modules.
export interface ActionContext {
  get(): WorkbenchSnapshot;
  set: WorkbenchSetters;
  fetch: WorkbenchFetch;
  isDesktopHost(): boolean;
  // Imports the chunk of a tab's code (see tabCode.ts).
  importTab(tab: LazyTabId): Promise<TabCode>;
  actions(): WorkbenchActions;
  // A tab's actions exist once its chunk has arrived; its panel is drawn only after that.
  addActions(more: Partial<WorkbenchActions>): void;
}

export type WorkbenchActions = ConnectionActions &
  NavigationActions &
  TenantActions &
  ObjectsActions &
  FilterActions &
  ExportActions &
  InsertActions &
  GraphqlActions &
  RestActions;

// Everything a panel's props are chosen from.
export type WorkbenchView = WorkbenchSnapshot & { set: WorkbenchSetters; actions: WorkbenchActions };

// Every tab but the Overview keeps its panel and its actions in a chunk of its own (tabCode.ts).
export interface TabCode {
  // The tab's panel, drawn from the view.
  render(view: WorkbenchView): ComponentChild;
  // The actions only this tab's panel calls; they join the workbench's actions when the chunk arrives.
  createActions?(ctx: ActionContext): Partial<WorkbenchActions>;
}
