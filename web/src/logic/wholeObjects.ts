// Whole objects through GraphQL, in the REST listing's record form. The REST listing cannot filter,
// so a filtered Browse page and a filtered export read by a Get that selects every property of the
// class (with the sub-selections nested objects, geo coordinates, phone numbers and references need),
// and turn each hit into the record the listing would have given: the same cards, table, edit text
// and file as for an unfiltered page.
import type { ClassRecord, ObjectRecord, PropertyRecord } from "../types";
import { graphqlScopeArguments, type RequestScope } from "./requestScope";
import { className, firstDataType, isReferenceType, namedVectorsOf, propertiesOf } from "./schema";
import { graphqlClassName, isGraphqlName } from "./graphqlName";
import { isRecord } from "./records";
import { graphqlSortArgument } from "./sortOrder";

const PHONE_FIELDS = "input internationalFormatted countryCode national nationalFormatted valid defaultCountry";

function nestedOf(property: PropertyRecord): readonly PropertyRecord[] {
  const nested = property.nestedProperties;
  return Array.isArray(nested) ? (nested as PropertyRecord[]) : [];
}

// The selection of one property: a plain name, or the name with the sub-selection its type needs.
// None for an object property without known members (an empty selection is not valid GraphQL).
function propertySelection(property: PropertyRecord): string | null {
  const name = property.name;
  if (!isGraphqlName(name)) return null;
  const type = firstDataType(property);
  if (type === "object" || type === "object[]") {
    const inner = nestedSelection(nestedOf(property));
    return inner === "" ? null : name + " { " + inner + " }";
  }
  if (type === "geoCoordinates") return name + " { latitude longitude }";
  if (type === "phoneNumber") return name + " { " + PHONE_FIELDS + " }";
  if (isReferenceType(type)) {
    const targets = (property.dataType ?? []).filter((target) => isGraphqlName(target) && isReferenceType(target));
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

// What a Get of whole objects selects: every property, and what the REST record holds besides.
export function wholeObjectSelection(cls: ClassRecord, withVectors: boolean): string {
  const additional = "_additional { id creationTimeUnix lastUpdateTimeUnix" + (withVectors ? vectorSelection(cls) : "") + " }";
  const properties = nestedSelection(propertiesOf(cls));
  return properties === "" ? additional : properties + " " + additional;
}

// A page of whole objects by offset (a cursor cannot be combined with a filter); the tenant and the
// filter come with the scope.
export function wholeObjectsQuery(scope: RequestScope, limit: number, offset: number, selection: string): string {
  const args = "limit: " + limit + ", offset: " + offset + graphqlScopeArguments(scope) + graphqlSortArgument(scope.sort);
  return "{ Get { " + graphqlClassName(scope.className) + "(" + args + ") { " + selection + " } } }";
}

// A REST record has its own id; a GraphQL hit keeps it under _additional. A hit of REST Search or of
// the gRPC API has its own id too, but holds only the properties its search selected, with the
// search's measures under metadata.
export function isRestRecord(object: unknown): boolean {
  return isRecord(object) && typeof object.id === "string" && !isRecord(object._additional) && !isRecord(object.metadata);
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
  const type = firstDataType(property);
  if (isReferenceType(type) && Array.isArray(value)) return value.map((target) => beaconOf(target, type));
  return withoutNulls(value);
}

function unixMillis(value: unknown): unknown {
  return typeof value === "string" && /^\d+$/.test(value) ? Number(value) : value;
}

// A GraphQL hit (of a filtered page, or a search result on the page) as a REST record: class, the
// times, id, the properties it has in schema order, the tenant, and the vectors when selected.
export function restRecordOfHit(hit: unknown, cls: ClassRecord, tenant: string | undefined): ObjectRecord {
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
  return record as ObjectRecord;
}
