// Reading a class page by page for an export, and bringing every page into the REST listing's record
// form, whichever road it came by.
//
// Without a filter the REST listing's cursor walks the class (`after` = the last id of the page before,
// and `after=` from the start: a listing without it is not in cursor order). The listing takes no
// filter, so a filtered export pages through GraphQL Get with `where` and `offset`; its hits are turned
// into REST records, so that every format holds the same shape.
import type { ClassRecord, PropertyRecord } from "../types";
import type { ExportFormat, ExportRecord } from "./exportFormat";
import { graphqlScopeArguments, objectListUrl, objectUrl, type RequestScope } from "./requestScope";
import { className, namedVectorsOf, propertiesOf } from "./schema";
import { count } from "./insertReport";
import { graphqlClassName, isGraphqlName } from "./graphqlName";

export const EXPORT_PAGE_SIZE = 100;

export type ExportScope = "page" | "all";

// The dialog's choices while it is open.
export interface ExportChoices {
  format: ExportFormat;
  scope: ExportScope;
  vectors: boolean;
}

// An export under way: the objects read so far, and the total when the count is known.
export interface ExportProgress {
  done: number;
  total: number | null;
}

// "12,300 of 50,000 objects"; without a total "12,300 objects". A count taken before objects were
// added is never shown below what was read.
export function exportProgressText(progress: ExportProgress): string {
  const { done, total } = progress;
  if (total === null) return count(done) + (done === 1 ? " object" : " objects");
  const of = Math.max(total, done);
  return count(done) + " of " + count(of) + (of === 1 ? " object" : " objects");
}

// A page of the cursor walk. The first page names the cursor's start with an empty `after`.
export function exportListUrl(baseUrl: string, scope: RequestScope, after: string, withVectors: boolean): string {
  return (
    objectListUrl(baseUrl, scope, EXPORT_PAGE_SIZE, after) +
    (after === "" ? "&after=" : "") +
    (withVectors ? "&include=vector" : "")
  );
}

// One object, with its vectors when asked (the tenant, when there is one, goes in the query).
export function exportObjectUrl(baseUrl: string, scope: RequestScope, id: string, withVectors: boolean): string {
  const url = objectUrl(baseUrl, scope, id, true);
  return withVectors ? url + (url.includes("?") ? "&" : "?") + "include=vector" : url;
}

const PHONE_FIELDS = "input internationalFormatted countryCode national nationalFormatted valid defaultCountry";

function firstType(property: PropertyRecord): string {
  const first: unknown = Array.isArray(property.dataType) ? property.dataType[0] : undefined;
  return typeof first === "string" ? first : "";
}

function isReference(type: string): boolean {
  const initial = type === "" ? "" : String.fromCodePoint(type.codePointAt(0)!);
  return initial !== "" && initial !== initial.toLowerCase();
}

function nestedOf(property: PropertyRecord): readonly PropertyRecord[] {
  const nested = property.nestedProperties;
  return Array.isArray(nested) ? (nested as PropertyRecord[]) : [];
}

// The selection of one property: a plain name, or the name with the sub-selection its type needs.
// None for an object property without known members (an empty selection is not valid GraphQL).
function propertySelection(property: PropertyRecord): string | null {
  const name = property.name;
  if (!isGraphqlName(name)) return null;
  const type = firstType(property);
  if (type === "object" || type === "object[]") {
    const inner = nestedSelection(nestedOf(property));
    return inner === "" ? null : name + " { " + inner + " }";
  }
  if (type === "geoCoordinates") return name + " { latitude longitude }";
  if (type === "phoneNumber") return name + " { " + PHONE_FIELDS + " }";
  if (isReference(type)) {
    const targets = (property.dataType ?? []).filter((target) => isGraphqlName(target) && isReference(target));
    if (targets.length === 0) return null;
    return name + " { " + targets.map((target) => "... on " + target + " { __typename _additional { id } }").join(" ") + " }";
  }
  return name;
}

function nestedSelection(properties: readonly PropertyRecord[]): string {
  return properties
    .map(propertySelection)
    .filter((selection): selection is string => selection !== null)
    .join(" ");
}

// The class's vector, or its named vectors.
function vectorSelection(cls: ClassRecord): string {
  const named = namedVectorsOf(cls);
  if (named.length === 0) return " vector";
  const names = named.map((vector) => vector.name).filter(isGraphqlName);
  return names.length === 0 ? "" : " vectors { " + names.join(" ") + " }";
}

// What a filtered export's Get selects: every property, and what the REST record holds besides.
export function exportSelection(cls: ClassRecord, withVectors: boolean): string {
  const additional = "_additional { id creationTimeUnix lastUpdateTimeUnix" + (withVectors ? vectorSelection(cls) : "") + " }";
  const properties = nestedSelection(propertiesOf(cls));
  return properties === "" ? additional : properties + " " + additional;
}

// One page of a filtered export; the tenant and the filter come with the scope.
export function exportPageQuery(scope: RequestScope, offset: number, selection: string): string {
  return (
    "{ Get { " +
    graphqlClassName(scope.className) +
    "(limit: " +
    EXPORT_PAGE_SIZE +
    ", offset: " +
    offset +
    graphqlScopeArguments(scope) +
    ") { " +
    selection +
    " } } }"
  );
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A REST record has its own id; a GraphQL hit keeps it under _additional.
export function isRestRecord(object: unknown): boolean {
  return isRecord(object) && typeof object.id === "string" && !isRecord(object._additional);
}

// GraphQL answers an absent member with null; the REST record leaves it out.
function withoutNulls(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(withoutNulls);
  if (!isRecord(value)) return value;
  const out: Record<string, unknown> = {};
  for (const [key, member] of Object.entries(value)) if (member !== null) out[key] = withoutNulls(member);
  return out;
}

// A resolved reference of GraphQL as the REST record's beacon.
function beaconOf(target: unknown, fallbackClass: string): unknown {
  const own = isRecord(target) ? target.__typename : undefined;
  const additional = isRecord(target) ? target._additional : undefined;
  const id = isRecord(additional) ? additional.id : undefined;
  const name = typeof own === "string" && own !== "" ? own : fallbackClass;
  return { beacon: "weaviate://localhost/" + name + "/" + String(id), href: "/v1/objects/" + name + "/" + String(id) };
}

function propertyValue(property: PropertyRecord, value: unknown): unknown {
  const type = firstType(property);
  if (isReference(type) && Array.isArray(value)) return value.map((target) => beaconOf(target, type));
  return withoutNulls(value);
}

function unixMillis(value: unknown): unknown {
  return typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
}

// A GraphQL hit (of an export page, or a search result on the page) as a REST record: class, the
// times, id, the properties it has in schema order, the tenant, and the vectors when selected.
export function restRecordOfHit(hit: unknown, cls: ClassRecord, tenant: string | undefined): ExportRecord {
  const source = isRecord(hit) ? hit : {};
  const additional = isRecord(source._additional) ? source._additional : {};
  const record: Record<string, unknown> = { class: className(cls) };
  if (additional.creationTimeUnix != null) record.creationTimeUnix = unixMillis(additional.creationTimeUnix);
  record.id = additional.id;
  if (additional.lastUpdateTimeUnix != null) record.lastUpdateTimeUnix = unixMillis(additional.lastUpdateTimeUnix);
  const properties: Record<string, unknown> = {};
  for (const property of propertiesOf(cls)) {
    const value = source[property.name];
    if (value !== undefined && value !== null) properties[property.name] = propertyValue(property, value);
  }
  record.properties = properties;
  if (tenant !== undefined) record.tenant = tenant;
  if (Array.isArray(additional.vector) && additional.vector.length > 0) record.vector = additional.vector;
  if (isRecord(additional.vectors)) {
    const vectors = Object.entries(additional.vectors).filter(([, vector]) => Array.isArray(vector) && vector.length > 0);
    if (vectors.length > 0) record.vectors = Object.fromEntries(vectors);
  }
  return record;
}
