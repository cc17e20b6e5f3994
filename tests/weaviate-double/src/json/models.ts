// The request body models of the endpoints the double serves, described for `bind`.

import { T, TypeSpec } from "./bind.js";

const stringList = T.slice(T.string(), "[]string");

// Fields a property shares with its nested properties.
function propertyFields(nested: TypeSpec): Record<string, TypeSpec> {
  return {
    name: T.string(),
    dataType: stringList,
    description: T.string(),
    tokenization: T.string(),
    indexFilterable: T.bool,
    indexSearchable: T.bool,
    indexRangeFilters: T.bool,
    nestedProperties: T.slice(nested, "[]*models.NestedProperty"),
  };
}

const nestedProperty: TypeSpec = { k: "struct", name: "NestedProperty", go: "models.NestedProperty", fields: {} };
Object.assign((nestedProperty as { fields: Record<string, TypeSpec> }).fields, propertyFields(nestedProperty));

export const PropertyModel = T.struct("Property", {
  ...propertyFields(nestedProperty),
  indexInverted: T.bool,
  moduleConfig: T.any,
  disableDuplicatedReferences: T.bool,
});

export const ClassModel = T.struct("Class", {
  class: T.string(),
  description: T.string(),
  vectorizer: T.string(),
  moduleConfig: T.any,
  vectorIndexType: T.string(),
  vectorIndexConfig: T.any,
  vectorConfig: T.map(
    T.struct("VectorConfig", { vectorizer: T.any, vectorIndexType: T.string(), vectorIndexConfig: T.any }),
    "map[string]models.VectorConfig",
  ),
  invertedIndexConfig: T.struct("InvertedIndexConfig", {
    bm25: T.struct("BM25Config", { b: T.float32, k1: T.float32 }),
    cleanupIntervalSeconds: T.int64,
    indexNullState: T.bool,
    indexPropertyLength: T.bool,
    indexTimestamps: T.bool,
    stopwords: T.struct("StopwordConfig", { additions: stringList, preset: T.string(), removals: stringList }),
    usingBlockMaxWAND: T.bool,
  }),
  multiTenancyConfig: T.struct("MultiTenancyConfig", {
    enabled: T.bool,
    autoTenantCreation: T.bool,
    autoTenantActivation: T.bool,
  }),
  replicationConfig: T.struct("ReplicationConfig", {
    factor: T.int64,
    asyncEnabled: T.bool,
    deletionStrategy: T.string(),
  }),
  shardingConfig: T.any,
  properties: T.slice(PropertyModel, "[]*models.Property"),
});

export const ObjectModel = T.struct("Object", {
  additional: T.any,
  class: T.string(),
  creationTimeUnix: T.int64,
  id: T.string("strfmt.UUID"),
  lastUpdateTimeUnix: T.int64,
  properties: T.any,
  tenant: T.string(),
  vector: T.slice(T.float32, "models.C11yVector"),
  vectorWeights: T.any,
  vectors: T.any,
});

export const BatchObjectsModel = T.struct(
  "BatchObjectsCreateBody",
  {
    fields: T.slice(T.string(), "[]*string"),
    objects: T.slice(ObjectModel, "[]*models.Object"),
  },
  "batch",
);

export const GraphQLQueryModel = T.struct("GraphQLQuery", {
  operationName: T.string(),
  query: T.string(),
  variables: T.any,
});

export const TenantModel = T.struct("Tenant", { name: T.string(), activityStatus: T.string() });
export const TenantListModel = T.slice(TenantModel, "[]*models.Tenant");
export const StringListModel = stringList;

// A filter as the REST routes bind it: one member per value type, the single values not taking a list.
const whereFilter: TypeSpec = { k: "struct", name: "WhereFilter", go: "models.WhereFilter", fields: {} };
Object.assign((whereFilter as { fields: Record<string, TypeSpec> }).fields, {
  operator: T.string(),
  path: stringList,
  operands: T.slice(whereFilter, "[]*models.WhereFilter"),
  valueInt: T.int64,
  valueNumber: T.float64,
  valueBoolean: T.bool,
  valueString: T.string(),
  valueText: T.string(),
  valueDate: T.string(),
  valueIntArray: T.slice(T.int64, "[]int64"),
  valueNumberArray: T.slice(T.float64, "[]float64"),
  valueBooleanArray: T.slice(T.bool, "[]bool"),
  valueStringArray: stringList,
  valueTextArray: stringList,
  valueDateArray: stringList,
  valueGeoRange: T.struct("WhereFilterGeoRange", {
    distance: T.struct("WhereFilterGeoRangeDistance", { max: T.float64 }),
    geoCoordinates: T.struct("GeoCoordinates", { latitude: T.float32, longitude: T.float32 }),
  }),
});
export const WhereFilterModel = whereFilter;

const WHERE_OPERATORS = "And Or Equal Like NotEqual GreaterThan GreaterThanEqual LessThan LessThanEqual WithinGeoRange IsNull ContainsAny ContainsAll ContainsNone Not".split(" ");

/** The model's own check of a bound filter (its operator enumeration), as "<path>.operator in body …". */
export function whereModelRefusal(where: unknown, path: string): string | null {
  const w = where as { operator?: string; operands?: unknown[] };
  if (w.operator !== undefined && !WHERE_OPERATORS.includes(w.operator)) return `${path}.operator in body should be one of [${WHERE_OPERATORS.join(" ")}]`;
  for (const [i, operand] of (w.operands ?? []).entries()) {
    const refusal = operand === null ? null : whereModelRefusal(operand, `${path}.operands.${i}`);
    if (refusal) return refusal;
  }
  return null;
}
