// What an object request is scoped to beyond its class: the tenant of a multi-tenant class, the
// filter of the Objects tab, the cursor of a listed page, the named vector a search targets. Every road
// (REST listing and writes, GraphQL, REST Search and aggregate, export) takes these from here, so that
// no road forgets one.
//
// The filter: requestScopeOf puts the current class's filter rows (logic/filters.ts) into `where`.
// GraphQL Get and Aggregate take the tenant and the filter from graphqlScopeArguments, REST Search and
// aggregate bodies from restScopeMembers. Rows with an invalid value give no `where` but a
// `filterProblem`, and then both of these throw it: a road that forgets to check can never widen a
// filtered request to the whole class. The REST listing (objectListUrl) has no filter at all: a
// filtered listing goes through GraphQL Get with an offset.
import type { ClassRecord, JsonObject } from "../types";
import { className, isMultiTenant, searchTargetsOf, vectorTargetsOf } from "./schema";
import { escapeSearchText, graphqlClassName } from "./graphqlName";
import { graphqlWhereLiteral, whereOfRows, type FilterRow, type WhereFilter } from "./filters";
import { restSortParameters, sortOrderOf, type SortOrder } from "./sortOrder";

export interface RequestScope {
  className: string;
  // Only for a multi-tenant class.
  tenant?: string;
  // The And of the filter rows in Weaviate's JSON form; absent without rows.
  where?: WhereFilter;
  // Why the rows make no filter ("Filter value for year is not a valid int."); absent when they do.
  filterProblem?: string;
  // The order of a Browse listing (and of its export); absent for the server's own order. Searches
  // keep their ranking.
  sort?: SortOrder;
}

export interface SearchTarget extends RequestScope {
  // Only for a class with two or more named vectors.
  targetVector?: string;
}

const param = (name: string, value: string) => "&" + name + "=" + encodeURIComponent(value);

// A page of the listing: `after` is the id of the last object of the page before (none for the first).
// The listing cannot filter: a filtered scope here is a fault, refused rather than listing everything.
// A sorted listing pages by `offset`: Weaviate does not combine the cursor with a sort.
export function objectListUrl(baseUrl: string, scope: RequestScope, limit: number, after = "", offset = 0): string {
  if (scope.where !== undefined || scope.filterProblem !== undefined) {
    throw new Error("The REST listing of objects cannot filter; a filtered listing goes through GraphQL.");
  }
  if (scope.sort !== undefined && after !== "") throw new Error("The REST listing cannot sort a page after a cursor.");
  return (
    baseUrl +
    "/v1/objects?class=" +
    encodeURIComponent(scope.className) +
    "&limit=" +
    limit +
    (after === "" ? "" : param("after", after)) +
    (offset === 0 ? "" : "&offset=" + offset) +
    restSortParameters(scope.sort) +
    (scope.tenant === undefined ? "" : param("tenant", scope.tenant))
  );
}

// One object; the tenant goes in the query, where Weaviate reads it for a read or a delete.
export function objectUrl(baseUrl: string, scope: RequestScope, id: string, withTenant = false): string {
  const url = baseUrl + "/v1/objects/" + encodeURIComponent(scope.className) + "/" + encodeURIComponent(id);
  return withTenant && scope.tenant !== undefined ? url + "?tenant=" + encodeURIComponent(scope.tenant) : url;
}

// The `tenant` member of a JSON body (an update, an insert, a REST Search or aggregate request).
export function tenantMember(scope: { tenant?: string }): JsonObject {
  return scope.tenant === undefined ? {} : { tenant: scope.tenant };
}

// The members REST Search reads besides the query.
export function restSearchScope(target: SearchTarget): JsonObject {
  return { ...restScopeMembers(target), ...(target.targetVector === undefined ? {} : { targetVector: target.targetVector }) };
}

function graphqlString(text: string): string {
  return '"' + escapeSearchText(text) + '"';
}

// A scope whose filter rows are invalid fails every request that would carry the filter.
function ensureFilterUsable(scope: RequestScope): void {
  if (scope.filterProblem !== undefined) throw new Error(scope.filterProblem);
}

// `, tenant: "t", where: {...}` after a Get's or an Aggregate's other arguments (each only when the
// scope has it).
export function graphqlScopeArguments(scope: RequestScope): string {
  ensureFilterUsable(scope);
  const tenant = scope.tenant === undefined ? "" : ", tenant: " + graphqlString(scope.tenant);
  return tenant + (scope.where === undefined ? "" : ", where: " + graphqlWhereLiteral(scope.where));
}

// The `tenant` and `where` members of a REST Search or aggregate body.
export function restScopeMembers(scope: RequestScope): JsonObject {
  ensureFilterUsable(scope);
  return { ...tenantMember(scope), ...(scope.where === undefined ? {} : { where: scope.where }) };
}

// `, targetVectors: ["v"]` inside a nearText or hybrid argument.
export function graphqlTargetArgument(target: SearchTarget): string {
  return target.targetVector === undefined ? "" : ", targetVectors: [" + graphqlString(target.targetVector) + "]";
}

export function countQuery(scope: RequestScope): string {
  const args = graphqlScopeArguments(scope).slice(2);
  return "{ Aggregate { " + graphqlClassName(scope.className) + (args === "" ? "" : "(" + args + ")") + " { meta { count } } } }";
}

export function restCountUrl(baseUrl: string, scope: RequestScope): string {
  return baseUrl + "/v1/aggregate/" + encodeURIComponent(scope.className);
}

export interface ScopeChoices {
  currentClass: ClassRecord | undefined;
  tenant: string;
  targetVector: string;
  // The Objects tab's rows; they belong to the current class.
  filterRows?: readonly FilterRow[];
  // The Sort by select's value (logic/sortOrder.ts).
  sortValue?: string;
}

// An answer read for `asked` belongs on screen only while its class and tenant are still the current
// ones: the cards act on the tenant chosen now, and the pager pages the current class.
export function isStillCurrent(asked: RequestScope, now: RequestScope | undefined): boolean {
  return now?.className === asked.className && now.tenant === asked.tenant;
}

// The scope of a request for class `name`: the chosen tenant goes with the current class only (a card
// may still show an object of the class chosen before).
export function scopeForClass(view: ScopeChoices, name: string): RequestScope {
  const cls = view.currentClass;
  const withTenant = cls !== undefined && className(cls) === name && isMultiTenant(cls) && view.tenant !== "";
  return withTenant ? { className: name, tenant: view.tenant } : { className: name };
}

// The scope of the current class's reads: its tenant and its filter. None without a current class, or
// for a multi-tenant class before a tenant is chosen: every request of such a class would be refused
// without one.
export function requestScopeOf(view: ScopeChoices): RequestScope | undefined {
  const cls = view.currentClass;
  if (cls === undefined || (isMultiTenant(cls) && view.tenant === "")) return undefined;
  const { where, problem } = whereOfRows(view.filterRows ?? [], cls);
  const sort = sortOrderOf(view.sortValue ?? "", cls);
  const scope = { ...scopeForClass(view, className(cls)), ...(sort === undefined ? {} : { sort }) };
  if (problem !== undefined) return { ...scope, filterProblem: problem };
  return where === undefined ? scope : { ...scope, where };
}

// The current class's scope and, for a class with several named vectors, the chosen one (else the first):
// of those with a module for a search from a text, of all for one from a vector or an object.
export function searchTargetOf(view: ScopeChoices, from: "text" | "vector" = "text"): SearchTarget | undefined {
  const scope = requestScopeOf(view);
  if (scope === undefined) return undefined;
  const targets = from === "text" ? searchTargetsOf(view.currentClass) : vectorTargetsOf(view.currentClass);
  const targetVector = targets.includes(view.targetVector) ? view.targetVector : targets[0];
  return targetVector === undefined ? scope : { ...scope, targetVector };
}
