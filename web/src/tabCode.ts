// Every tab but the Overview keeps its panel and its actions in a chunk of its own, imported when the
// tab first opens: the start-up script holds only what the idle window and the Overview draw.
import type { TabId } from "./types";
import type { TabCode } from "./view";
import type { LazyTabId } from "./navigation/area";

export function isLazyTab(tab: TabId): tab is LazyTabId {
  return tab !== "overview";
}

export function tabLoadFailure(tab: LazyTabId): string {
  return "Unable to load the " + tab + " tab. Open the tab again to retry.";
}

const IMPORTS: Record<LazyTabId, () => Promise<TabCode>> = {
  schema: () => import("./tabs/schema").then((chunk) => chunk.schemaTab),
  objects: () => import("./tabs/objects").then((chunk) => chunk.objectsTab),
  insert: () => import("./tabs/insert").then((chunk) => chunk.insertTab),
  graphql: () => import("./tabs/graphql").then((chunk) => chunk.graphqlTab),
  rest: () => import("./tabs/rest").then((chunk) => chunk.restTab),
  raw: () => import("./tabs/raw").then((chunk) => chunk.rawTab),
};

export function importTab(tab: LazyTabId): Promise<TabCode> {
  return IMPORTS[tab]();
}
