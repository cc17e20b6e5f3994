// The Schema tab: index and replication settings and the property table of the current class.
import type { ClassRecord } from "../types";
import type { WorkbenchView } from "../view";
import { namedVectorsOf, propertiesOf, vectorizerText, type NamedVector } from "../logic/schema";
import { textOr } from "../logic/text";
import { SummaryCard } from "./OverviewPanel";
import { PropertyTable } from "./PropertyTable";

interface SchemaPanelProps {
  cls: ClassRecord | undefined;
}

export function schemaPanelProps(view: WorkbenchView): SchemaPanelProps {
  const { schema } = view;
  return { cls: schema.currentClass };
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
        <SummaryCard label="Vectorizer" value={vectorizerText(cls, "none")} />
        <SummaryCard label="Vector index" value={textOr(cls.vectorIndexType, "default")} />
        <SummaryCard label="Replication" value={replicationText(cls)} />
      </div>
      <NamedVectorTable vectors={namedVectorsOf(cls)} />
      <PropertyTable properties={propertiesOf(cls)} />
    </>
  );
}

// One row per named vector, in the schema's order; nothing for a class without them.
function NamedVectorTable({ vectors }: { vectors: readonly NamedVector[] }) {
  if (vectors.length === 0) return null;
  return (
    <div class="data-table named-vector-table">
      <div class="table-header named-vector-row">
        <span>Vector</span>
        <span>Vectorizer</span>
        <span>Index type</span>
      </div>
      {vectors.map((vector) => (
        <div class="table-row named-vector-row" key={vector.name}>
          <strong>{vector.name}</strong>
          <code>{vector.vectorizer}</code>
          <span>{vector.indexType}</span>
        </div>
      ))}
    </div>
  );
}
