// The Schema tab: index and replication settings and the property table of the current class.
import type { ClassRecord } from "../types";
import type { WorkbenchView } from "../view";
import { propertiesOf } from "../logic/schema";
import { textOr } from "../logic/text";
import { SummaryCard } from "./OverviewPanel";
import { PropertyTable } from "./PropertyTable";

export interface SchemaPanelProps {
  cls: ClassRecord | undefined;
}

export function schemaPanelProps(view: WorkbenchView): SchemaPanelProps {
  return { cls: view.currentClass };
}

function replicationText(cls: ClassRecord): string {
  const factor = cls.replicationConfig?.factor;
  return factor === undefined || factor === null ? "default" : String(factor);
}

export function SchemaPanel({ cls }: SchemaPanelProps) {
  if (!cls) return null;
  return (
    <>
      <div class="summary-grid">
        <SummaryCard label="Vectorizer" value={textOr(cls.vectorizer, "none")} />
        <SummaryCard label="Vector index" value={textOr(cls.vectorIndexType, "default")} />
        <SummaryCard label="Replication" value={replicationText(cls)} />
      </div>
      <PropertyTable properties={propertiesOf(cls)} />
    </>
  );
}
