// Which tab is open, and which tabs' code has arrived (see tabCode.ts).
import type { TabId } from "../types";
import type { SettersOf } from "../areaState";

export type LazyTabId = Exclude<TabId, "overview">;

// A tab's code once loaded; "loading" while its chunk is on its way; "failed" when the import failed
// (opening the tab again tries once more). `Code` is the chunk's record, TabCode in view.ts.
export type TabCodeState<Code> = Code | "loading" | "failed";

export type TabCodeStates<Code> = Readonly<Partial<Record<LazyTabId, TabCodeState<Code>>>>;

export interface NavigationState<Code> {
  activeTab: TabId;
  tabCode: TabCodeStates<Code>;
}

export const INITIAL_NAVIGATION: Readonly<NavigationState<never>> = Object.freeze({
  activeTab: "overview",
  tabCode: {},
});

export type NavigationSetters<Code> = SettersOf<NavigationState<Code>>;

export interface NavigationActions {
  chooseClass(name: string): void;
  openClass(name: string): void;
  selectTab(tab: TabId): void;
}

// A connect shows its outcome on the Overview.
export function openOverview<Code>(set: NavigationSetters<Code>): void {
  set.setActiveTab("overview");
}
