// The messages of the gRPC API's JSON form, built from the same request scope as every other road:
// `SearchRequest` (a page, a filtered page, an export page, every kind of search), `AggregateRequest`
// (a count with the same filters) and `TenantsGetRequest`. Field names are the protobuf JSON mapping's.
import type { ClassRecord, JsonObject, JsonValue, PropertyRecord } from "../types";
import type { RequestScope, SearchTarget } from "./requestScope";
import type { WhereFilter } from "./filters";
import { float32Base64 } from "./grpcCodec";
import { firstDataType, isReferenceType, propertiesOf } from "./schema";
import { isRecord } from "./records";
import { grpcSortBy, type SortOrder } from "./sortOrder";
import { HYBRID_ALPHA, type SearchPlan } from "./searchQuery";

export type GrpcSearch =
  | { kind: "bm25"; text: string }
  | { kind: "hybrid"; text: string; alpha: number }
  | { kind: "nearText"; text: string; certainty: number }
  | { kind: "nearVector"; vector: readonly number[] }
  | { kind: "nearObject"; id: string };

export interface GrpcRead {
  target: SearchTarget;
  limit: number;
  offset?: number;
  // The id of the last object of the page before; Weaviate refuses it with a filter or a sort.
  after?: string;
  sort?: SortOrder;
  search?: GrpcSearch;
  // The names of the properties to return, or the class whose whole objects are read (every property,
  // references as beacons).
  properties: readonly string[] | { wholeObjectsOf: ClassRecord };
  withTimes?: boolean;
  withVectors?: boolean;
}

// Weaviate's operator names in the protobuf enum: GreaterThanEqual is OPERATOR_GREATER_THAN_EQUAL.
function operatorName(operator: string): string {
  return "OPERATOR_" + operator.replace(/([a-z])([A-Z])/g, "$1_$2").toUpperCase();
}

const COMBINING = new Set(["And", "Or", "Not"]);

// Dates and ids are compared as text on this road.
const VALUE_MEMBERS: Readonly<Record<string, string>> = {
  valueText: "valueText",
  valueDate: "valueText",
  valueString: "valueText",
  valueInt: "valueInt",
  valueNumber: "valueNumber",
  valueBoolean: "valueBoolean",
};

function targetOf(path: unknown): JsonObject {
  if (!Array.isArray(path) || path.length === 0 || !path.every((step) => typeof step === "string")) {
    throw new Error("A filter condition needs the path of a property.");
  }
  if (path.length === 1) return { property: path[0] };
  // Through a reference: [reference, target class, ...the rest of the path].
  const [on, , ...rest] = path as string[];
  return { singleTarget: { on, target: targetOf(rest) } };
}

function valueMembersOf(condition: WhereFilter): JsonObject {
  const members: JsonObject = {};
  for (const [name, value] of Object.entries(condition)) {
    if (name === "operator" || name === "path") continue;
    const single = VALUE_MEMBERS[name];
    const list = name.endsWith("Array") ? VALUE_MEMBERS[name.slice(0, -"Array".length)] : undefined;
    if (single !== undefined) members[single] = value;
    else if (list !== undefined && Array.isArray(value)) members[list + "Array"] = { values: value };
    // A member this road cannot carry must not be dropped: the filter would match more than asked.
    else throw new Error("This filter cannot be sent through the gRPC API: " + name + ".");
  }
  return members;
}

// A `where` filter in Weaviate's JSON form as the protobuf `Filters` message.
export function grpcFiltersOf(where: WhereFilter): JsonObject {
  const operator = where.operator;
  if (typeof operator !== "string") throw new Error("A filter needs an operator.");
  if (COMBINING.has(operator)) {
    const operands = Array.isArray(where.operands) ? where.operands : [];
    return { operator: operatorName(operator), filters: operands.filter(isRecord).map((operand) => grpcFiltersOf(operand as WhereFilter)) };
  }
  return { operator: operatorName(operator), target: targetOf(where.path), ...valueMembersOf(where) };
}

// The class, tenant and filters every message of a scope carries. A scope whose filter rows are
// invalid fails here, before any request could be sent without its filter.
function scopeMembers(scope: RequestScope): JsonObject {
  if (scope.filterProblem !== undefined) throw new Error(scope.filterProblem);
  return {
    collection: scope.className,
    ...(scope.tenant === undefined ? {} : { tenant: scope.tenant }),
    ...(scope.where === undefined ? {} : { filters: grpcFiltersOf(scope.where) }),
  };
}

function targetsOf(target: SearchTarget): JsonObject {
  return target.targetVector === undefined ? {} : { targets: { targetVectors: [target.targetVector] } };
}

function searchMembers(search: GrpcSearch, target: SearchTarget): JsonObject {
  const targets = targetsOf(target);
  switch (search.kind) {
    case "bm25":
      return { bm25Search: { query: search.text } };
    case "hybrid":
      return { hybridSearch: { query: search.text, alphaParam: search.alpha, useAlphaParam: true, ...targets } };
    case "nearText":
      return { nearText: { query: [search.text], certainty: search.certainty, ...targets } };
    case "nearVector": {
      const vectors = [{ vectorBytes: float32Base64(search.vector), type: "VECTOR_TYPE_SINGLE_FP32" }];
      return { nearVector: { vectors, ...targets } };
    }
    case "nearObject":
      return { nearObject: { id: search.id, ...targets } };
  }
}

// Keyword and hybrid hits have a score, vector searches a distance.
function measureOf(search: GrpcSearch | undefined): JsonObject {
  if (search === undefined) return {};
  return search.kind === "bm25" || search.kind === "hybrid" ? { score: true } : { distance: true };
}

function nestedOf(property: PropertyRecord): readonly PropertyRecord[] {
  return Array.isArray(property.nestedProperties) ? (property.nestedProperties as PropertyRecord[]) : [];
}

const isObjectType = (type: string) => type === "object" || type === "object[]";

function holdsBlob(properties: readonly PropertyRecord[]): boolean {
  return properties.some((property) => firstDataType(property) === "blob" || holdsBlob(nestedOf(property)));
}

// The members of a nested object, each by name: the object's plain members and its own nested objects.
function objectSelection(property: PropertyRecord): JsonObject {
  const nested = nestedOf(property);
  return {
    propName: property.name,
    primitiveProperties: nested.filter((inner) => !isObjectType(firstDataType(inner))).map((inner) => inner.name),
    objectProperties: nested.filter((inner) => isObjectType(firstDataType(inner))).map(objectSelection),
  };
}

// The reference properties that may point to more than one class. Weaviate cannot return them whole on
// this road: it resolves a property's references with the first class asked for it, so a second entry
// for another class comes back with the first class's objects again. Their values are read by id
// instead (grpcRoad.ts).
export function multiTargetReferences(cls: ClassRecord): string[] {
  return propertiesOf(cls)
    .filter((property) => isReferenceType(firstDataType(property)) && (property.dataType ?? []).length > 1)
    .map((property) => property.name);
}

// Every property with a value of its own, nested objects with their members, each reference to one
// class as the ids of what it points to. Weaviate leaves blobs out of returnAllNonrefProperties, so the
// properties of a class with a blob anywhere are named one by one, and their blobs come back too.
function wholeObjectProperties(cls: ClassRecord): JsonObject {
  const refProperties: JsonValue[] = [];
  for (const property of propertiesOf(cls)) {
    const types = property.dataType ?? [];
    if (types.length !== 1 || !isReferenceType(types[0])) continue;
    refProperties.push({ referenceProperty: property.name, targetCollection: types[0], metadata: { uuid: true } });
  }
  const refs: JsonObject = refProperties.length === 0 ? {} : { refProperties };
  const properties = propertiesOf(cls).filter((property) => !isReferenceType(firstDataType(property)));
  if (!holdsBlob(properties)) return { returnAllNonrefProperties: true, ...refs };
  const plain = properties.filter((property) => !isObjectType(firstDataType(property)));
  const objects = properties.filter((property) => isObjectType(firstDataType(property)));
  return {
    nonRefProperties: plain.map((property) => property.name),
    ...(objects.length === 0 ? {} : ({ objectProperties: objects.map(objectSelection) } as JsonObject)),
    ...refs,
  };
}

export function grpcSearchRequest(read: GrpcRead): JsonObject {
  const paged = read.after !== undefined && read.after !== "";
  if (paged && (read.target.where !== undefined || read.sort !== undefined || read.search !== undefined)) {
    throw new Error("A cursor cannot be combined with a filter, a sort or a search.");
  }
  const properties = Array.isArray(read.properties)
    ? { nonRefProperties: [...read.properties] }
    : wholeObjectProperties((read.properties as { wholeObjectsOf: ClassRecord }).wholeObjectsOf);
  return {
    ...scopeMembers(read.target),
    limit: read.limit,
    ...(read.offset === undefined || read.offset === 0 ? {} : { offset: read.offset }),
    ...(paged ? { after: read.after } : {}),
    ...(read.sort === undefined ? {} : { sortBy: grpcSortBy(read.sort) }),
    ...(read.search === undefined ? {} : searchMembers(read.search, read.target)),
    properties,
    metadata: {
      uuid: true,
      ...(read.withTimes === true ? { creationTimeUnix: true, lastUpdateTimeUnix: true } : {}),
      // Also the named vectors of a class that has them.
      ...(read.withVectors === true ? { vector: true } : {}),
      ...measureOf(read.search),
    },
    uses127Api: true,
  };
}

// A search of the Objects tab: its kind, text, limit and the properties its cards show.
export function grpcReadOfPlan(plan: SearchPlan): GrpcRead {
  return { target: plan, limit: plan.limit, search: grpcSearchOf(plan), properties: plan.properties };
}

function grpcSearchOf(plan: SearchPlan): GrpcSearch {
  switch (plan.mode) {
    case "keyword":
      return { kind: "bm25", text: plan.text };
    case "hybrid":
      return { kind: "hybrid", text: plan.text, alpha: plan.alpha ?? HYBRID_ALPHA };
    case "semantic":
      return { kind: "nearText", text: plan.text, certainty: plan.certainty };
    case "vector":
      return { kind: "nearVector", vector: plan.vector ?? [] };
    case "similar":
      return { kind: "nearObject", id: plan.objectId ?? "" };
  }
}

export function grpcCountRequest(scope: RequestScope): JsonObject {
  return { ...scopeMembers(scope), objectsCount: true };
}

export function grpcTenantsRequest(className: string): JsonObject {
  return { collection: className };
}
