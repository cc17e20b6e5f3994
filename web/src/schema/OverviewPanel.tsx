// The Overview tab: summary of the whole schema and one card per class.
import { memo } from "../panels/memo";
import type { ClassRecord } from "../types";
import type { WorkbenchView } from "../view";
import { className, propertiesOf, totalPropertyCount, vectorizerText } from "../logic/schema";
import { textOr } from "../logic/text";
import { readsNoCollection } from "../logic/keyRights";
import { PropertyTable } from "./PropertyTable";

interface OverviewPanelProps {
  schemaLoaded: boolean;
  classes: readonly ClassRecord[];
  baseUrl: string;
  // The key's rights say it may read no collection: an empty schema is no empty database.
  readsNothing: boolean;
  openClass(name: string): void;
}

export function overviewPanelProps(view: WorkbenchView): OverviewPanelProps {
  const { connection, schema, actions } = view;
  return {
    schemaLoaded: schema.schema !== null,
    classes: schema.classes,
    baseUrl: connection.baseUrl,
    readsNothing: readsNoCollection(connection.keyRights),
    openClass: actions.openClass,
  };
}

export const OverviewPanel = memo(function OverviewPanel(props: OverviewPanelProps) {
  return <section class="content-panel">{overviewContent(props)}</section>;
});

function overviewContent({ schemaLoaded, classes, baseUrl, readsNothing, openClass }: OverviewPanelProps) {
  if (!schemaLoaded) {
    return (
      <p class="empty-state large">
        Click <strong>Connect</strong> to load the schema from Weaviate.
      </p>
    );
  }
  if (classes.length === 0) {
    if (readsNothing) return <p class="empty-state large">Connected, but this API key may read no collection.</p>;
    return <p class="empty-state large">Connected, but no classes are defined in this Weaviate instance yet.</p>;
  }
  return (
    <>
      <div class="summary-grid">
        <SummaryCard label="Classes" value={String(classes.length)} />
        <SummaryCard label="Total properties" value={String(totalPropertyCount(classes))} />
        <SummaryCard label="Endpoint" value={baseUrl} />
      </div>
      <div class="overview-list">
        {classes.map((cls, index) => (
          <OverviewCard key={index} cls={cls} openClass={openClass} />
        ))}
      </div>
    </>
  );
}

export function SummaryCard({ label, value }: { label: string; value: string }) {
  return (
    <article>
      <span>{label}</span>
      <strong>{value}</strong>
    </article>
  );
}

const OverviewCard = memo(function OverviewCard({ cls, openClass }: { cls: ClassRecord; openClass(name: string): void }) {
  const name = className(cls);
  const properties = propertiesOf(cls);
  return (
    <article class="overview-card">
      <header>
        <div>
          <h2>{name}</h2>
          <p>{textOr(cls.description, "No description")}</p>
        </div>
        <div class="overview-meta">
          <span>{vectorizerText(cls, "no vectorizer")}</span>
          <span>{textOr(cls.vectorIndexType, "default index")}</span>
          <span>{properties.length + " fields"}</span>
        </div>
        <button type="button" onClick={() => openClass(name)}>
          Open
        </button>
      </header>
      <PropertyTable properties={properties} />
      {properties.length === 0 && <p class="empty-state">No properties.</p>}
    </article>
  );
});
