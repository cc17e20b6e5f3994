// The schema and the rail's class list: the loaded schema document, the current class, and the search
// that narrows the list.
import type { ClassRecord, SchemaDocument } from "../types";
import { lastOf, type SettersOf } from "../areaState";
import { classesOf, currentClassOf, visibleClassesOf } from "../logic/schema";

export interface SchemaState {
  // null before a connect succeeded, and after one failed.
  schema: SchemaDocument | null;
  selectedClassName: string;
  classSearch: string;
}

export const INITIAL_SCHEMA: Readonly<SchemaState> = Object.freeze({
  schema: null,
  selectedClassName: "",
  classSearch: "",
});

export type SchemaSetters = SettersOf<SchemaState>;

interface SchemaDerived {
  classes: readonly ClassRecord[];
  visibleClasses: readonly ClassRecord[];
  currentClass: ClassRecord | undefined;
}

export type SchemaView = SchemaState & SchemaDerived;

// The view of the schema, each derived value recomputed only when its own inputs change. `targetClass`:
// the class the connection was asked for, which the list shows alone.
export function createSchemaView(): (state: SchemaState, targetClass: string) => SchemaView {
  const classesFrom = lastOf(classesOf);
  const visibleOf = lastOf(visibleClassesOf);
  const currentOf = lastOf(currentClassOf);
  const viewOf = lastOf(
    (
      state: SchemaState,
      classes: readonly ClassRecord[],
      visibleClasses: readonly ClassRecord[],
      currentClass: ClassRecord | undefined,
    ): SchemaView => ({ ...state, classes, visibleClasses, currentClass }),
  );
  return (state, targetClass) => {
    const classes = classesFrom(state.schema);
    return viewOf(
      state,
      classes,
      visibleOf(classes, targetClass, state.classSearch),
      currentOf(classes, state.selectedClassName),
    );
  };
}

// A connect's outcome: the schema it loaded and its first class current, or none after a failure.
export function showSchema(set: SchemaSetters, schema: SchemaDocument | null, currentClassName: string): void {
  set.setSchema(schema);
  set.setSelectedClassName(currentClassName);
}

// The rail's or an Overview card's choice of class.
export function chooseCurrentClass(set: SchemaSetters, name: string): void {
  set.setSelectedClassName(name);
}
