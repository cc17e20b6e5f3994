// Driving the Objects tab: its elements, choosing a class and a mode, and waiting until a listing or
// search has ended.
import type { Locator, Page } from "playwright-core";
import type { WorkbenchRig } from "./rig";
import { chooseClass, openConnected, tab } from "./workbench";

export const objectsSel = {
  chips: ".search-mode-chip",
  query: "input.search-text-input",
  limit: ".search-control-group:has-text('Limit') select",
  certainty: ".search-control-group:has-text('Certainty') select",
  search: "button.search-run-btn",
  clear: "button.search-clear-btn",
  error: ".search-panel > .error-message",
  cards: ".json-list > .object-card",
  note: ".json-list > .empty-state",
};

export function card(page: Page, index: number): Locator {
  return page.locator(objectsSel.cards).nth(index);
}

export function button(scope: Locator | Page, label: string): Locator {
  return scope.locator("button", { hasText: new RegExp(`^${label}$`) });
}

export async function cardLabels(page: Page): Promise<string[]> {
  return page.locator(`${objectsSel.cards} .object-id`).allTextContents();
}

// What each card shows, read back as JSON.
export async function shownObjects(page: Page): Promise<unknown[]> {
  return (await page.locator(`${objectsSel.cards} pre.object-pre`).allTextContents()).map((text) => JSON.parse(text) as unknown);
}

export async function chooseMode(page: Page, label: string): Promise<void> {
  await page.locator(objectsSel.chips, { hasText: label }).click();
}

export async function activeMode(page: Page): Promise<string> {
  return (await page.textContent(`${objectsSel.chips}.active`)) ?? "";
}

// The Search button reads "Search" again: no listing or search is in flight.
export async function waitForObjectsIdle(page: Page): Promise<void> {
  await page.locator(objectsSel.search, { hasText: /^Search$/ }).waitFor();
}

// Runs `trigger` and waits until the page has sent a request to `path` and is idle again.
export async function settleAfter(page: Page, method: string, path: string, trigger: () => Promise<unknown>): Promise<void> {
  await Promise.all([page.waitForRequest((r) => r.method() === method && new URL(r.url()).pathname === path), trigger()]);
  await waitForObjectsIdle(page);
}

// Connects to the double, makes `className` current and opens the Objects tab, which lists it.
export async function openObjectsTab(rig: WorkbenchRig, className: string): Promise<Page> {
  const page = await openConnected(rig);
  await chooseClass(page, className);
  await settleAfter(page, "GET", "/v1/objects", () => tab(page, "objects").click());
  return page;
}

// Adds a filter row and sets it; a select-valued field is chosen by its value.
export async function addFilter(page: Page, property: string, operator: string, value: string): Promise<void> {
  await page.click("button.filter-add");
  const row = page.locator(".filter-row").last();
  await row.locator("select.filter-property").selectOption(property);
  await row.locator("select.filter-operator").selectOption(operator);
  const field = row.locator(".filter-value");
  if ((await field.evaluate((el) => el.tagName)) === "SELECT") await field.selectOption(value);
  else await field.fill(value);
}
