// The objects as a table: the shortened id, one column per selected property with its value on one
// line, and the row's Edit and Delete (the card's own). The editor of a row opens in a row under it.
import { useMemo } from "preact/hooks";
import type { ClassRecord, ObjectRecord } from "../types";
import { idLabel, recordProperties } from "../logic/objectCards";
import { cellText, tableColumns } from "../logic/objectTable";
import { ObjectEditBody, objectActionsOf, type ObjectCardContext } from "./ObjectCard";

export interface ObjectsTableProps {
  objects: readonly ObjectRecord[];
  // The schema's classes, for the columns of the class the list came from (context.listClassName).
  classes: readonly ClassRecord[];
  context: ObjectCardContext;
}

function ObjectRow(props: { object: ObjectRecord; position: number; columns: readonly string[]; context: ObjectCardContext }) {
  const { object, columns, context } = props;
  // Typing in an editor redraws every row; the cells of an unchanged object are worked out once.
  const cells = useMemo(() => {
    const properties = recordProperties(object);
    return columns.map((name) => cellText(properties[name]));
  }, [object, columns]);
  const { id, state, actions } = objectActionsOf(object, context);
  return (
    <>
      <tr class="objects-table-row">
        <td class="object-id" title={id ?? undefined}>
          {idLabel(id, props.position)}
        </td>
        {cells.map((text, index) => (
          <td key={columns[index]}>{text}</td>
        ))}
        <td class="objects-table-actions">{actions}</td>
      </tr>
      {state === "edit" && (
        <tr class="objects-table-edit-row">
          <td colSpan={columns.length + 2}>
            <ObjectEditBody context={context} />
          </td>
        </tr>
      )}
    </>
  );
}

export function ObjectsTable({ objects, classes, context }: ObjectsTableProps) {
  const columns = useMemo(() => tableColumns(classes, context.listClassName ?? ""), [classes, context.listClassName]);
  return (
    <div class="objects-table-scroll">
      <table class="objects-table">
        <thead>
          <tr>
            <th>id</th>
            {columns.map((name) => (
              <th key={name}>{name}</th>
            ))}
            <th class="objects-table-actions" aria-label="Actions" />
          </tr>
        </thead>
        <tbody>
          {objects.map((object, index) => (
            <ObjectRow key={index} object={object} position={index + 1} columns={columns} context={context} />
          ))}
        </tbody>
      </table>
    </div>
  );
}
