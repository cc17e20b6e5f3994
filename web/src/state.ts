// The areas together: their initial values, and the snapshot of them with their derived values.
// WorkbenchApp starts from these; so do the action tests.
import type { TabCode, WorkbenchSnapshot } from "./view";
import type { ScopeChoices } from "./logic/requestScope";
import { INITIAL_CONNECTION, createConnectionView, type ConnectionState } from "./connection/area";
import { INITIAL_SCHEMA, createSchemaView, type SchemaState } from "./schema/area";
import { INITIAL_NAVIGATION, type NavigationState } from "./navigation/area";
import { INITIAL_OBJECTS, type ObjectsState } from "./objects/area";
import { INITIAL_INSERT, type InsertState } from "./insert/area";
import { INITIAL_CONSOLES, type ConsolesState } from "./consoles/area";
import { INITIAL_TENANTS, type TenantsState } from "./tenants/area";

export interface WorkbenchState {
  connection: ConnectionState;
  schema: SchemaState;
  navigation: NavigationState<TabCode>;
  objects: ObjectsState;
  insert: InsertState;
  consoles: ConsolesState;
  tenants: TenantsState;
}

export const INITIAL_STATE: Readonly<WorkbenchState> = Object.freeze({
  connection: INITIAL_CONNECTION,
  schema: INITIAL_SCHEMA,
  navigation: INITIAL_NAVIGATION,
  objects: INITIAL_OBJECTS,
  insert: INITIAL_INSERT,
  consoles: INITIAL_CONSOLES,
  tenants: INITIAL_TENANTS,
});

// The snapshot of the areas: an area without derived values as it is, the others with theirs, each
// recomputed only when its own inputs change.
export function createSnapshot(): (state: WorkbenchState) => WorkbenchSnapshot {
  const connectionView = createConnectionView();
  const schemaView = createSchemaView();
  return (state) => ({
    ...state,
    connection: connectionView(state.connection),
    schema: schemaView(state.schema, state.connection.targetClass),
  });
}

// What scopes a read of the current class: its tenant, the named vector searched, its filter rows.
export function scopeChoicesOf(view: WorkbenchSnapshot): ScopeChoices {
  return {
    currentClass: view.schema.currentClass,
    tenant: view.tenants.tenant,
    targetVector: view.objects.targetVector,
    filterRows: view.objects.filterRows,
    sortValue: view.objects.sortValue,
  };
}
