// The Objects tab's filter rows: adding, changing and removing them. Nothing is requested: the rows
// apply to the next listing or search (logic/requestScope.ts carries them there).
import type { ActionContext } from "../view";
import {
  filterablePropertiesOf,
  newFilterRow,
  nextFilterKey,
  withFilterOperator,
  withFilterProperty,
  type FilterOperator,
  type FilterRow,
} from "../logic/filters";
import type { FilterActions } from "./area";

export function createFilterActions(ctx: ActionContext): FilterActions {
  const { set } = ctx;

  const properties = () => filterablePropertiesOf(ctx.get().schema.currentClass);

  // Every change makes another filter: the pages seen were cut by the old one, so the next listing
  // starts again at the first page (the pager shows again with it).
  function changeRows(change: (rows: readonly FilterRow[]) => readonly FilterRow[]): void {
    set.objects.setFilterRows(change);
    set.objects.setPageCursors([]);
  }

  function changeRow(key: number, change: (row: FilterRow) => FilterRow): void {
    changeRows((rows) => rows.map((row) => (row.key === key ? change(row) : row)));
  }

  function addFilter(): void {
    const found = properties();
    changeRows((rows) => {
      const row = newFilterRow(found, nextFilterKey(rows));
      return row === null ? rows : [...rows, row];
    });
  }

  function removeFilter(key: number): void {
    changeRows((rows) => rows.filter((row) => row.key !== key));
  }

  function chooseFilterProperty(key: number, name: string): void {
    const property = properties().find((candidate) => candidate.name === name);
    if (property !== undefined) changeRow(key, (row) => withFilterProperty(row, property));
  }

  function chooseFilterOperator(key: number, operator: FilterOperator): void {
    const found = properties();
    changeRow(key, (row) => {
      const property = found.find((candidate) => candidate.name === row.property);
      return property === undefined ? row : withFilterOperator(row, property, operator);
    });
  }

  function setFilterValue(key: number, value: string): void {
    changeRow(key, (row) => ({ ...row, value }));
  }

  return { addFilter, removeFilter, chooseFilterProperty, chooseFilterOperator, setFilterValue };
}
