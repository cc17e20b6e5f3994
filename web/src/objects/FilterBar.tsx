// The Objects tab's filter rows, above the controls row: a property, an operator that suits its type,
// a value field typed by it, and a remove button per row; "Add filter" under them. Rows combine with
// And. Its actions live in actions/filters.ts; the filter itself is built in logic/filters.ts.
import type { JSX } from "preact";
import type { WorkbenchView } from "../view";
import {
  filterablePropertiesOf,
  isRowInvalid,
  operatorsFor,
  valueFieldFor,
  type FilterableProperty,
  type FilterOperator,
  type FilterRow,
} from "../logic/filters";

export interface FilterBarProps {
  rows: readonly FilterRow[];
  // The current class's properties a filter can name.
  properties: readonly FilterableProperty[];
  addFilter(): void;
  removeFilter(key: number): void;
  chooseFilterProperty(key: number, property: string): void;
  chooseFilterOperator(key: number, operator: FilterOperator): void;
  setFilterValue(key: number, value: string): void;
  runSearch(): void;
}

export function filterBarProps(view: WorkbenchView): FilterBarProps {
  const { schema, objects, actions } = view;
  return {
    rows: objects.filterRows,
    properties: filterablePropertiesOf(schema.currentClass),
    addFilter: actions.addFilter,
    removeFilter: actions.removeFilter,
    chooseFilterProperty: actions.chooseFilterProperty,
    chooseFilterOperator: actions.chooseFilterOperator,
    setFilterValue: actions.setFilterValue,
    runSearch: () => void actions.runSearch(),
  };
}

const LIST_HINTS: Readonly<Record<FilterableProperty["type"], string>> = {
  text: "values, comma-separated",
  uuid: "ids, comma-separated",
  int: "whole numbers, comma-separated",
  number: "numbers, comma-separated",
  boolean: "true, false",
  date: "2024-01-31T09:00:00Z, …",
};

interface ValueFieldProps {
  row: FilterRow;
  property: FilterableProperty;
  invalid: boolean;
  setValue(value: string): void;
  runSearch(): void;
}

// The value field of a row: a number field, true/false, a date-time field, or text (one value, or
// several separated by commas for Contains…). IsNull asks which of the two is wanted.
function ValueField({ row, property, invalid, setValue, runSearch }: ValueFieldProps) {
  const field = valueFieldFor(property, row.operator);
  const common = {
    class: "filter-value" + (invalid ? " invalid" : ""),
    "aria-label": "Value of " + property.name,
    "aria-invalid": invalid,
  };
  if (field === "boolean" || field === "null") {
    const choices = field === "null" ? ["is null", "is not null"] : ["true", "false"];
    return (
      <select {...common} value={row.value} onChange={(event) => setValue(event.currentTarget.value)}>
        <option value="true">{choices[0]}</option>
        <option value="false">{choices[1]}</option>
      </select>
    );
  }
  // Enter searches, as in the query field.
  const onKey = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.isComposing) {
      event.preventDefault();
      runSearch();
    }
  };
  const typed = {
    ...common,
    value: row.value,
    onInput: (event: JSX.TargetedEvent<HTMLInputElement>) => setValue(event.currentTarget.value),
    onKeyDown: onKey,
  };
  if (field === "number") return <input {...typed} type="number" step="any" />;
  // Seconds too: a date can be compared to the second. The time is UTC, as Weaviate shows its dates,
  // so that a filter finds the same objects wherever the workbench runs.
  if (field === "datetime") {
    return (
      <>
        <input {...typed} type="datetime-local" step="1" aria-description="UTC" />
        <span class="filter-zone">UTC</span>
      </>
    );
  }
  const placeholder = field === "list" ? LIST_HINTS[property.type] : property.type === "uuid" ? "00000000-0000-0000-0000-000000000000" : "";
  return <input {...typed} type="text" placeholder={placeholder} />;
}

export function FilterBar(props: FilterBarProps) {
  const { rows, properties } = props;
  const none = properties.length === 0;
  return (
    <div class="filter-bar">
      {rows.map((row) => {
        const property = properties.find((candidate) => candidate.name === row.property);
        return (
          <div key={row.key} class="filter-row">
            <select
              class="filter-property"
              aria-label="Filter property"
              value={row.property}
              onChange={(event) => props.chooseFilterProperty(row.key, event.currentTarget.value)}
            >
              {properties.map((candidate) => (
                <option key={candidate.name} value={candidate.name}>
                  {candidate.name}
                </option>
              ))}
            </select>
            {property !== undefined && (
              <>
                <select
                  class="filter-operator"
                  aria-label="Operator"
                  value={row.operator}
                  onChange={(event) => props.chooseFilterOperator(row.key, event.currentTarget.value as FilterOperator)}
                >
                  {operatorsFor(property).map((operator) => (
                    <option key={operator} value={operator}>
                      {operator}
                    </option>
                  ))}
                </select>
                <ValueField
                  row={row}
                  property={property}
                  invalid={isRowInvalid(row, properties)}
                  setValue={(value) => props.setFilterValue(row.key, value)}
                  runSearch={props.runSearch}
                />
              </>
            )}
            <button
              type="button"
              class="secondary filter-remove"
              title="Remove this filter"
              aria-label="Remove this filter"
              onClick={() => props.removeFilter(row.key)}
            >
              ×
            </button>
          </div>
        );
      })}
      <button
        type="button"
        class="secondary filter-add"
        disabled={none}
        title={none ? "This class has no property a filter can use." : undefined}
        onClick={props.addFilter}
      >
        Add filter
      </button>
    </div>
  );
}
