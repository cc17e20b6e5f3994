// The property table of a class, shared by the Overview cards and the Schema panel.
import { memo } from "../panels/memo";
import type { PropertyRecord } from "../types";
import { textOr } from "../logic/text";

function typeText(dataType: PropertyRecord["dataType"]): string {
  return Array.isArray(dataType) && dataType.length > 0 ? dataType.join(", ") : "unknown";
}

export const PropertyTable = memo(function PropertyTable({ properties }: { properties: readonly PropertyRecord[] }) {
  return (
    <div class="data-table">
      <div class="table-header schema-header">
        <span>Field</span>
        <span>Type</span>
        <span>Tokenization</span>
        <span>Filter</span>
        <span>Search</span>
      </div>
      {properties.map((property, index) => (
        <div class="table-row schema-row" key={index}>
          <div>
            <strong>{textOr(property.name, "")}</strong>
            <small>{textOr(property.description, "No description")}</small>
          </div>
          <div>
            <code>{typeText(property.dataType)}</code>
          </div>
          <div>{textOr(property.tokenization, "default")}</div>
          <div>{property.indexFilterable === false ? "Off" : "On"}</div>
          <div>{property.indexSearchable === false ? "Off" : "On"}</div>
        </div>
      ))}
    </div>
  );
});
