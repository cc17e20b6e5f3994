// Which tabs can be opened, and what the content area shows.
import type { TabId } from "../types";

// Overview always; Insert once a schema is loaded (so the first class of an empty database can be
// created) and REST (it asks the server anything); the others need a current class.
export function isTabEnabled(tab: TabId, schemaLoaded: boolean, hasCurrentClass: boolean): boolean {
  if (tab === "overview") return true;
  if (tab === "insert" || tab === "rest") return schemaLoaded;
  return hasCurrentClass;
}

export type ContentKind = "overview" | "tab" | "connect-prompt";

export function contentKindFor(activeTab: TabId, hasCurrentClass: boolean): ContentKind {
  if (activeTab === "overview") return "overview";
  if (hasCurrentClass || activeTab === "insert" || activeTab === "rest") return "tab";
  return "connect-prompt";
}
