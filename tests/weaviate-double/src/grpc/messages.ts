// The request messages of the weaviate.v1 service that the JSON road reads, member by member, and the
// shapes the methods see after decoding.

import { FieldLayout, MessageLayout } from "./protojson.js";

const str: FieldLayout = { type: "string" };
const strs: FieldLayout = { type: "string", list: true };
const bool: FieldLayout = { type: "bool" };
const u32: FieldLayout = { type: "uint32" };
const f64: FieldLayout = { type: "double" };
const f32: FieldLayout = { type: "float" };
const bytes: FieldLayout = { type: "bytes" };
/** A message member; its layout is built on first use (the layouts refer to each other) and then kept. */
const msg = (layout: () => MessageLayout, list = false): FieldLayout => {
  let built: MessageLayout | undefined;
  return { type: { msg: () => (built ??= layout()) }, list };
};
const list = (type: FieldLayout["type"]): MessageLayout => ({ values: { type, list: true } });

export const OPERATORS = [
  "OPERATOR_UNSPECIFIED", "OPERATOR_EQUAL", "OPERATOR_NOT_EQUAL", "OPERATOR_GREATER_THAN", "OPERATOR_GREATER_THAN_EQUAL",
  "OPERATOR_LESS_THAN", "OPERATOR_LESS_THAN_EQUAL", "OPERATOR_AND", "OPERATOR_OR", "OPERATOR_WITHIN_GEO_RANGE", "OPERATOR_LIKE",
  "OPERATOR_IS_NULL", "OPERATOR_CONTAINS_ANY", "OPERATOR_CONTAINS_ALL", "OPERATOR_CONTAINS_NONE", "OPERATOR_NOT",
] as const;
const VECTOR_TYPES = ["VECTOR_TYPE_UNSPECIFIED", "VECTOR_TYPE_SINGLE_FP32", "VECTOR_TYPE_MULTI_FP32"] as const;
const FUSION_TYPES = ["FUSION_TYPE_UNSPECIFIED", "FUSION_TYPE_RANKED", "FUSION_TYPE_RELATIVE_SCORE"] as const;
const CONSISTENCY = ["CONSISTENCY_LEVEL_UNSPECIFIED", "CONSISTENCY_LEVEL_ONE", "CONSISTENCY_LEVEL_QUORUM", "CONSISTENCY_LEVEL_ALL"] as const;

const FilterTarget = (): MessageLayout => ({
  property: str,
  singleTarget: msg(() => ({ on: str, target: msg(FilterTarget) })),
  multiTarget: msg(() => ({ on: str, target: msg(FilterTarget), targetCollection: str })),
});

const Filters = (): MessageLayout => ({
  operator: { type: { enum: OPERATORS } },
  filters: msg(Filters, true),
  valueText: str,
  valueInt: { type: "int64" },
  valueBoolean: bool,
  valueNumber: f64,
  valueTextArray: msg(() => list("string")),
  valueIntArray: msg(() => list("int64")),
  valueBooleanArray: msg(() => list("bool")),
  valueNumberArray: msg(() => list("double")),
  valueGeo: msg(() => ({ latitude: f32, longitude: f32, distance: f32 })),
  target: msg(FilterTarget),
});

const Vectors = (): MessageLayout => ({ name: str, index: { type: "uint64" }, vectorBytes: bytes, type: { type: { enum: VECTOR_TYPES } } });
const Targets = (): MessageLayout => ({ targetVectors: strs });

const NearVector = (): MessageLayout => ({
  vector: { type: "float", list: true },
  certainty: f64,
  distance: f64,
  vectorBytes: bytes,
  targetVectors: strs,
  targets: msg(Targets),
  vectorPerTarget: { type: "bytes", map: true },
  vectorForTargets: msg(() => ({ name: str, vectorBytes: bytes, vectors: msg(Vectors, true) }), true),
  vectors: msg(Vectors, true),
});
const NearObject = (): MessageLayout => ({ id: str, certainty: f64, distance: f64, targetVectors: strs, targets: msg(Targets) });
const NearText = (): MessageLayout => ({ query: strs, certainty: f64, distance: f64, targetVectors: strs, targets: msg(Targets) });
const Hybrid = (): MessageLayout => ({
  query: str,
  properties: strs,
  vector: { type: "float", list: true },
  alpha: f32,
  alphaParam: f32,
  useAlphaParam: bool,
  fusionType: { type: { enum: FUSION_TYPES } },
  vectorBytes: bytes,
  targetVectors: strs,
  targets: msg(Targets),
  vectorDistance: f32,
  vectors: msg(Vectors, true),
  nearText: msg(NearText),
  nearVector: msg(NearVector),
});

const Metadata = (): MessageLayout => ({
  uuid: bool, vector: bool, creationTimeUnix: bool, lastUpdateTimeUnix: bool, distance: bool, certainty: bool,
  score: bool, explainScore: bool, isConsistent: bool, vectors: strs,
});
const ObjectProperties = (): MessageLayout => ({ propName: str, primitiveProperties: strs, objectProperties: msg(ObjectProperties, true) });
const Properties = (): MessageLayout => ({
  nonRefProperties: strs,
  refProperties: msg(() => ({ referenceProperty: str, properties: msg(Properties), metadata: msg(Metadata), targetCollection: str }), true),
  objectProperties: msg(ObjectProperties, true),
  returnAllNonrefProperties: bool,
});

export const SearchRequestLayout: MessageLayout = {
  collection: str,
  tenant: str,
  consistencyLevel: { type: { enum: CONSISTENCY } },
  properties: msg(Properties),
  metadata: msg(Metadata),
  limit: u32,
  offset: u32,
  autocut: u32,
  after: str,
  sortBy: msg(() => ({ ascending: bool, path: strs }), true),
  filters: msg(Filters),
  hybridSearch: msg(Hybrid),
  bm25Search: msg(() => ({ query: str, properties: strs })),
  nearVector: msg(NearVector),
  nearObject: msg(NearObject),
  nearText: msg(NearText),
  uses123Api: bool,
  uses125Api: bool,
  uses127Api: bool,
};

export const AggregateRequestLayout: MessageLayout = {
  collection: str,
  tenant: str,
  objectsCount: bool,
  objectLimit: u32,
  limit: u32,
  filters: msg(Filters),
  hybrid: msg(Hybrid),
  nearVector: msg(NearVector),
  nearObject: msg(NearObject),
  nearText: msg(NearText),
};

const listOf = (values: FieldLayout): MessageLayout => ({ propName: str, values });
const ObjectValue = (): MessageLayout => ({
  nonRefProperties: { type: "struct" },
  numberArrayProperties: msg(() => ({ ...listOf({ type: "double", list: true }), valuesBytes: bytes }), true),
  intArrayProperties: msg(() => listOf({ type: "int64", list: true }), true),
  textArrayProperties: msg(() => listOf(strs), true),
  booleanArrayProperties: msg(() => listOf({ type: "bool", list: true }), true),
  objectProperties: msg(() => ({ propName: str, value: msg(ObjectValue) }), true),
  objectArrayProperties: msg(() => ({ propName: str, values: msg(ObjectValue, true) }), true),
  emptyListProps: strs,
});
const BatchProperties = (): MessageLayout => ({
  ...ObjectValue(),
  singleTargetRefProps: msg(() => ({ propName: str, uuids: strs }), true),
  multiTargetRefProps: msg(() => ({ propName: str, uuids: strs, targetCollection: str }), true),
});

export const BatchObjectsRequestLayout: MessageLayout = {
  objects: msg(() => ({ uuid: str, vector: { type: "float", list: true }, properties: msg(BatchProperties), collection: str, tenant: str, vectorBytes: bytes, vectors: msg(Vectors, true) }), true),
};

export const BatchDeleteRequestLayout: MessageLayout = { collection: str, filters: msg(Filters), verbose: bool, dryRun: bool, tenant: str };

export const TenantsGetRequestLayout: MessageLayout = { collection: str, names: msg(() => list("string")) };

export interface FilterTargetMsg {
  property?: string;
  singleTarget?: { on?: string; target?: FilterTargetMsg };
  multiTarget?: { on?: string; target?: FilterTargetMsg; targetCollection?: string };
}

export interface FiltersMsg {
  operator?: (typeof OPERATORS)[number];
  filters?: FiltersMsg[];
  valueText?: string;
  valueInt?: number;
  valueBoolean?: boolean;
  valueNumber?: number;
  valueTextArray?: { values?: string[] };
  valueIntArray?: { values?: number[] };
  valueBooleanArray?: { values?: boolean[] };
  valueNumberArray?: { values?: number[] };
  valueGeo?: { latitude?: number; longitude?: number; distance?: number };
  target?: FilterTargetMsg;
}

export interface VectorsMsg {
  name?: string;
  vectorBytes?: Buffer;
  type?: string;
}

export interface TargetsMsg {
  targetVectors?: string[];
}

export interface NearVectorMsg {
  vector?: number[];
  certainty?: number;
  distance?: number;
  vectorBytes?: Buffer;
  targetVectors?: string[];
  targets?: TargetsMsg;
  vectorPerTarget?: Record<string, Buffer>;
  vectorForTargets?: Array<{ name?: string; vectorBytes?: Buffer; vectors?: VectorsMsg[] }>;
  vectors?: VectorsMsg[];
}

export interface NearObjectMsg {
  id?: string;
  certainty?: number;
  distance?: number;
  targetVectors?: string[];
  targets?: TargetsMsg;
}

export interface NearTextMsg {
  query?: string[];
  certainty?: number;
  distance?: number;
  targetVectors?: string[];
  targets?: TargetsMsg;
}

export interface HybridMsg {
  query?: string;
  properties?: string[];
  vector?: number[];
  alpha?: number;
  alphaParam?: number;
  useAlphaParam?: boolean;
  fusionType?: string;
  vectorBytes?: Buffer;
  targetVectors?: string[];
  targets?: TargetsMsg;
  vectorDistance?: number;
}

export interface MetadataMsg {
  uuid?: boolean;
  vector?: boolean;
  creationTimeUnix?: boolean;
  lastUpdateTimeUnix?: boolean;
  distance?: boolean;
  certainty?: boolean;
  score?: boolean;
  explainScore?: boolean;
  isConsistent?: boolean;
  vectors?: string[];
}

export interface ObjectPropertiesMsg {
  propName?: string;
  primitiveProperties?: string[];
  objectProperties?: ObjectPropertiesMsg[];
}

export interface PropertiesMsg {
  nonRefProperties?: string[];
  refProperties?: Array<{ referenceProperty?: string; properties?: PropertiesMsg; metadata?: MetadataMsg; targetCollection?: string }>;
  objectProperties?: ObjectPropertiesMsg[];
  returnAllNonrefProperties?: boolean;
}

export interface SearchRequestMsg {
  collection?: string;
  tenant?: string;
  properties?: PropertiesMsg;
  metadata?: MetadataMsg;
  limit?: number;
  offset?: number;
  autocut?: number;
  after?: string;
  sortBy?: Array<{ ascending?: boolean; path?: string[] }>;
  filters?: FiltersMsg;
  hybridSearch?: HybridMsg;
  bm25Search?: { query?: string; properties?: string[] };
  nearVector?: NearVectorMsg;
  nearObject?: NearObjectMsg;
  nearText?: NearTextMsg;
}

export interface AggregateRequestMsg {
  collection?: string;
  tenant?: string;
  objectsCount?: boolean;
  objectLimit?: number;
  limit?: number;
  filters?: FiltersMsg;
  hybrid?: HybridMsg;
  nearVector?: NearVectorMsg;
  nearObject?: NearObjectMsg;
  nearText?: NearTextMsg;
}

export interface TenantsGetRequestMsg {
  collection?: string;
  names?: { values?: string[] };
}

export interface BatchPropertiesMsg {
  nonRefProperties?: unknown;
  numberArrayProperties?: Array<{ propName?: string; values?: number[]; valuesBytes?: Buffer }>;
  intArrayProperties?: Array<{ propName?: string; values?: number[] }>;
  textArrayProperties?: Array<{ propName?: string; values?: string[] }>;
  booleanArrayProperties?: Array<{ propName?: string; values?: boolean[] }>;
  objectProperties?: Array<{ propName?: string; value?: BatchPropertiesMsg }>;
  objectArrayProperties?: Array<{ propName?: string; values?: BatchPropertiesMsg[] }>;
  emptyListProps?: string[];
  singleTargetRefProps?: Array<{ propName?: string; uuids?: string[] }>;
  multiTargetRefProps?: Array<{ propName?: string; uuids?: string[]; targetCollection?: string }>;
}

export interface BatchObjectMsg {
  uuid?: string;
  vector?: number[];
  properties?: BatchPropertiesMsg;
  collection?: string;
  tenant?: string;
  vectorBytes?: Buffer;
  vectors?: VectorsMsg[];
}

export interface BatchObjectsRequestMsg {
  objects?: BatchObjectMsg[];
}

export interface BatchDeleteRequestMsg {
  collection?: string;
  filters?: FiltersMsg;
  verbose?: boolean;
  dryRun?: boolean;
  tenant?: string;
}
