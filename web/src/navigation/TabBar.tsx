// The tab bar: seven tabs, enabled by what is loaded.
import { memo } from "../panels/memo";
import type { TabId } from "../types";
import type { WorkbenchView } from "../view";
import { TAB_IDS } from "../settings";
import { isTabEnabled } from "../logic/tabs";

// A tab is named by its id, shown capitalised, unless it has a label of its own.
const LABELS: Partial<Record<TabId, string>> = { rest: "REST" };

export interface TabBarProps {
  activeTab: TabId;
  schemaLoaded: boolean;
  hasCurrentClass: boolean;
  // The old connection's tabs while another is tried.
  stale: boolean;
  selectTab(tab: TabId): void;
}

export function tabBarProps(view: WorkbenchView): TabBarProps {
  const { connection, schema, navigation, actions } = view;
  return {
    activeTab: navigation.activeTab,
    schemaLoaded: schema.schema !== null,
    hasCurrentClass: schema.currentClass !== undefined,
    stale: connection.connectingElsewhere,
    selectTab: actions.selectTab,
  };
}

export const TabBar = memo(function TabBar(props: TabBarProps) {
  return (
    <nav class={props.stale ? "tabs stale" : "tabs"} inert={props.stale}>
      {TAB_IDS.map((tab) => (
        <button
          key={tab}
          type="button"
          class={tab === props.activeTab ? "active" : undefined}
          disabled={!isTabEnabled(tab, props.schemaLoaded, props.hasCurrentClass)}
          onClick={() => props.selectTab(tab)}
        >
          {LABELS[tab] ?? tab}
        </button>
      ))}
    </nav>
  );
});
