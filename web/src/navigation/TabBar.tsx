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
  selectTab(tab: TabId): void;
}

export function tabBarProps(view: WorkbenchView): TabBarProps {
  const { schema, navigation, actions } = view;
  return {
    activeTab: navigation.activeTab,
    schemaLoaded: schema.schema !== null,
    hasCurrentClass: schema.currentClass !== undefined,
    selectTab: actions.selectTab,
  };
}

export const TabBar = memo(function TabBar(props: TabBarProps) {
  return (
    <nav class="tabs">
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
