// Class definitions: name rules, validation with Weaviate's messages, and the defaults a server fills in.

import { Profile } from "../profile/profile.js";
import { isRecord, mergeDefaults, prepareVectorConfig, vectorIndex } from "./vectorIndex.js";

export type Json = unknown;

export interface NestedPropertyDef {
  name: string;
  dataType: string[];
  description?: string;
  tokenization?: string;
  indexFilterable?: boolean;
  indexSearchable?: boolean;
  indexRangeFilters?: boolean;
  nestedProperties?: NestedPropertyDef[];
}

export interface PropertyDef extends NestedPropertyDef {
  moduleConfig?: Record<string, Json>;
  indexInverted?: boolean;
  disableDuplicatedReferences?: boolean;
}

export interface ClassDef {
  class: string;
  description?: string;
  vectorizer?: string;
  moduleConfig?: Record<string, Json>;
  vectorIndexType?: string;
  vectorIndexConfig?: Record<string, Json>;
  vectorConfig?: Record<string, { vectorizer?: Record<string, Json>; vectorIndexType?: string; vectorIndexConfig?: Record<string, Json> }>;
  invertedIndexConfig?: Record<string, Json>;
  multiTenancyConfig?: { enabled?: boolean; autoTenantCreation?: boolean; autoTenantActivation?: boolean };
  replicationConfig?: Record<string, Json>;
  shardingConfig?: Record<string, Json>;
  properties: PropertyDef[] | null;
}

/** The text vectorizer modules this stand-in offers; all of them use its hashed-words model. */
export const TEXT_VECTORIZERS = [
  "text2vec-contextionary",
  "text2vec-transformers",
  "text2vec-openai",
  "text2vec-cohere",
  "text2vec-huggingface",
  "text2vec-weaviate",
];

/** Settings a vectorizer module fills in when the class leaves them out. */
const MODULE_DEFAULTS: Record<string, Record<string, Json>> = { "text2vec-transformers": { poolingStrategy: "masked_mean" } };

export const MODULE_META: Record<string, { name: string; documentationHref: string }> = {
  "text2vec-contextionary": { name: "Contextionary Module", documentationHref: "https://weaviate.io/developers/weaviate/modules/retriever-vectorizer-modules/text2vec-contextionary" },
  "text2vec-transformers": { name: "Transformers Module", documentationHref: "https://weaviate.io/developers/weaviate/modules/retriever-vectorizer-modules/text2vec-transformers" },
  "text2vec-openai": { name: "OpenAI Module", documentationHref: "https://platform.openai.com/docs/guides/embeddings/what-are-embeddings" },
  "text2vec-cohere": { name: "Cohere Module", documentationHref: "https://docs.cohere.ai/embedding-wiki/" },
  "text2vec-huggingface": { name: "Hugging Face Module", documentationHref: "https://huggingface.co/docs/api-inference/detailed_parameters#feature-extraction-task" },
  "text2vec-weaviate": { name: "Weaviate Embedding Module", documentationHref: "https://weaviate.io/developers/weaviate/model-providers/weaviate/embeddings" },
};

export const PRIMITIVE_TYPES = [
  "text", "text[]", "int", "int[]", "number", "number[]", "boolean", "boolean[]", "date", "date[]",
  "uuid", "uuid[]", "geoCoordinates", "phoneNumber", "blob", "object", "object[]", "string", "string[]",
];
const TOKENIZATIONS = ["word", "lowercase", "whitespace", "field", "trigram"];
const CLASS_NAME = /^[A-Z][_0-9A-Za-z]{0,254}$/;
const PROPERTY_NAME = /^[_A-Za-z][_0-9A-Za-z]{0,230}$/;
const RESERVED_PROPERTIES = ["_additional", "_id", "id"];

export function upperFirst(s: string): string {
  return s ? s[0].toUpperCase() + s.slice(1) : s;
}
export function lowerFirst(s: string): string {
  return s ? s[0].toLowerCase() + s.slice(1) : s;
}

export function isReferenceType(dataType: string[] | undefined): boolean {
  const first = dataType?.[0];
  return !!first && /^[A-Z]/.test(first);
}
export function isTextType(t: string | undefined): boolean {
  return t === "text" || t === "text[]";
}

export function classNameError(name: string): string | null {
  if (name.length > 255) return `'${name}' is not a valid class name. Name should not be longer than 255 characters`;
  if (!CLASS_NAME.test(name)) return `'${name}' is not a valid class name`;
  return null;
}

function goList(items: string[]): string {
  return `[${items.join(" ")}]`;
}

export class SchemaError extends Error {}

/** Validates one property (or nested property) the way Weaviate does before a class is stored. */
function validateProperty(prop: NestedPropertyDef, nested: boolean): void {
  if (!PROPERTY_NAME.test(prop.name ?? "")) {
    throw new SchemaError(
      `'${prop.name ?? ""}' is not a valid property name. Property names in Weaviate are restricted to valid GraphQL names, which must be “/[_A-Za-z][_0-9A-Za-z]{0,230}/”`,
    );
  }
  if (!nested && RESERVED_PROPERTIES.includes(prop.name)) throw new SchemaError(`'${prop.name}' is a reserved property name`);
  const types = prop.dataType ?? [];
  if (types.length === 0) {
    throw new SchemaError(`property '${prop.name}': invalid dataType: []: dataType must have at least one element`);
  }
  const first = types[0];
  const reference = /^[A-Z]/.test(first);
  if (!reference) {
    if (!PRIMITIVE_TYPES.includes(first)) {
      throw new SchemaError(`property '${prop.name}': invalid dataType: ${goList(types)}: unknown primitive data type '${first}'`);
    }
    if (types.length > 1) {
      throw new SchemaError(`property '${prop.name}': invalid dataType: ${goList(types)}: data type must be a single primitive type or a list of class references`);
    }
  } else {
    if (nested) throw new SchemaError(`property '${prop.name}': invalid dataType: ${goList(types)}: cross-references are not allowed in nested properties`);
    for (const t of types) {
      if (!/^[A-Z]/.test(t)) throw new SchemaError(`property '${prop.name}': invalid dataType: ${goList(types)}: '${t}' is not a valid class name`);
    }
  }
  const isObject = first === "object" || first === "object[]";
  if (prop.nestedProperties && prop.nestedProperties.length && !isObject) {
    throw new SchemaError(`property '${prop.name}': nestedProperties not allowed for data types other than object/object[]`);
  }
  if (isObject) {
    if (!prop.nestedProperties || prop.nestedProperties.length === 0) {
      throw new SchemaError(`property '${prop.name}': at least one nested property is required for data type object/object[]`);
    }
    const seen = new Set<string>();
    for (const np of prop.nestedProperties) {
      if (!np) throw new SchemaError(`property '${prop.name}': nested property is empty`);
      validateProperty(np, true);
      if (seen.has(np.name.toLowerCase())) {
        throw new SchemaError(`property '${prop.name}': nested property '${np.name}' is defined more than once`);
      }
      seen.add(np.name.toLowerCase());
    }
  }
  if (prop.tokenization !== undefined && prop.tokenization !== "") {
    const textual = isTextType(first) || first === "string" || first === "string[]";
    if (!textual) throw new SchemaError(`tokenization is not allowed for data type '${types.join(",")}'`);
    if (!TOKENIZATIONS.includes(prop.tokenization)) {
      throw new SchemaError(`tokenization '${prop.tokenization}' is not allowed for data type '${first}'`);
    }
  }
}

/** Rewrites deprecated forms (string types, indexInverted) and fills the per-property defaults. */
export function applyPropertyDefaults(prop: PropertyDef, textVectorizers: string[], nested = false): PropertyDef {
  const out: PropertyDef = { ...prop, dataType: [...prop.dataType] };
  if (out.dataType[0] === "string" || out.dataType[0] === "string[]") {
    out.dataType = [out.dataType[0] === "string" ? "text" : "text[]"];
    if (!out.tokenization || out.tokenization === "word") out.tokenization = "whitespace";
  }
  if (out.indexInverted !== undefined) {
    if (out.indexFilterable === undefined) out.indexFilterable = out.indexInverted;
    if (out.indexSearchable === undefined && isTextType(out.dataType[0])) out.indexSearchable = out.indexInverted;
    delete out.indexInverted;
  }
  const first = out.dataType[0];
  if (isTextType(first)) {
    if (!out.tokenization) out.tokenization = "word";
    if (out.indexSearchable === undefined) out.indexSearchable = true;
  } else {
    delete out.tokenization;
    if (out.indexSearchable === undefined) out.indexSearchable = false;
  }
  if (out.indexFilterable === undefined) out.indexFilterable = true;
  if (out.indexRangeFilters === undefined) out.indexRangeFilters = false;
  if (out.nestedProperties && out.nestedProperties.length) {
    out.nestedProperties = out.nestedProperties.map((np) => {
      const d = applyPropertyDefaults({ ...np, name: np.name }, [], true);
      delete d.moduleConfig;
      return d as NestedPropertyDef;
    });
  } else delete out.nestedProperties;
  if (!nested && textVectorizers.length) {
    const mc = isRecord(out.moduleConfig) ? { ...out.moduleConfig } : {};
    for (const m of textVectorizers) mc[m] = { skip: false, vectorizePropertyName: false, ...(isRecord(mc[m]) ? (mc[m] as object) : {}) };
    out.moduleConfig = mc;
  }
  if (out.description === "") delete out.description;
  return out;
}

export interface ExistingNames {
  /** Every class name currently in the schema. */
  names(): string[];
  isAlias(name: string): boolean;
  profile: Profile;
}

/** The text vectorizer modules of a class (legacy or per named vector) that this double offers. */
export function classTextVectorizers(cls: ClassDef): string[] {
  const modules = cls.vectorConfig ? Object.values(cls.vectorConfig).flatMap((vc) => Object.keys(vc.vectorizer ?? {})) : [cls.vectorizer ?? ""];
  return [...new Set(modules.filter((m) => TEXT_VECTORIZERS.includes(m)))];
}

/**
 * Validates a class as given to POST /v1/schema (already bound from JSON) and returns the stored form with
 * all defaults filled in. Throws SchemaError with Weaviate's message (sent as 422).
 */
export function prepareClass(input: Partial<ClassDef>, existing: ExistingNames): ClassDef {
  const name = upperFirst(input.class ?? "");
  const properties = (input.properties ?? null)?.map((p) => ({ ...p, name: lowerFirst(p?.name ?? "") })) ?? null;
  const mt = !!input.multiTenancyConfig?.enabled;
  if (mt && input.shardingConfig !== undefined) throw new SchemaError("cannot have both shardingConfig and multiTenancyConfig");

  if (existing.names().includes(name)) throw new SchemaError(`class name ${name} already exists`);
  if (existing.isAlias(name)) throw new SchemaError(`alias name ${name} already exists`);
  const similar = existing.names().find((n) => n.toLowerCase() === name.toLowerCase());
  if (similar) throw new SchemaError(`class already exists: found similar class "${similar}"`);
  const nameError = classNameError(name);
  if (nameError) throw new SchemaError(nameError);

  const seen = new Set<string>();
  for (const p of properties ?? []) {
    validateProperty(p, false);
    if (seen.has(p.name.toLowerCase())) {
      throw new SchemaError(`class "${name}": conflict for property "${p.name}": already in use or provided multiple times`);
    }
    seen.add(p.name.toLowerCase());
  }

  const out: ClassDef = { class: name, properties: null };
  if (input.description) out.description = input.description;
  const named = input.vectorConfig && Object.keys(input.vectorConfig).length > 0;
  if (named) {
    if (input.vectorizer || input.vectorIndexType || input.vectorIndexConfig) {
      throw new SchemaError("creating a class with both a class level vector index and named vectors is forbidden");
    }
    out.vectorConfig = prepareVectorConfig(existing.profile, input.vectorConfig ?? {});
  } else {
    const vectorizer = input.vectorizer || "none";
    if (vectorizer !== "none" && !TEXT_VECTORIZERS.includes(vectorizer)) {
      throw new SchemaError(`vectorizer: no module with name "${vectorizer}" present`);
    }
    const index = vectorIndex(existing.profile, input.vectorIndexType, input.vectorIndexConfig);
    out.vectorizer = vectorizer;
    out.vectorIndexType = index.type;
    out.vectorIndexConfig = index.config;
  }
  const moduleConfig: Record<string, Json> = isRecord(input.moduleConfig) ? { ...input.moduleConfig } : {};
  if (out.vectorizer && out.vectorizer !== "none") {
    const given = isRecord(moduleConfig[out.vectorizer]) ? (moduleConfig[out.vectorizer] as object) : {};
    moduleConfig[out.vectorizer] = { ...MODULE_DEFAULTS[out.vectorizer], vectorizeClassName: true, ...given };
  }
  for (const vc of Object.values(out.vectorConfig ?? {})) {
    for (const [module, config] of Object.entries(vc.vectorizer ?? {})) {
      if (MODULE_DEFAULTS[module]) vc.vectorizer![module] = { ...MODULE_DEFAULTS[module], ...(isRecord(config) ? config : {}) };
    }
  }
  if (Object.keys(moduleConfig).length) out.moduleConfig = moduleConfig;

  out.invertedIndexConfig = mergeDefaults(
    {
      bm25: { b: 0.75, k1: 1.2 },
      cleanupIntervalSeconds: 60,
      stopwords: { additions: null, preset: "en", removals: null },
      ...(existing.profile.currentDefaults ? { usingBlockMaxWAND: true } : {}),
    },
    input.invertedIndexConfig,
  );
  const preset = (out.invertedIndexConfig.stopwords as Record<string, Json>)?.preset;
  if (preset !== undefined && preset !== "en" && preset !== "none") {
    throw new SchemaError(`stopwordPreset '${String(preset)}' does not exist`);
  }
  for (const flag of ["indexNullState", "indexPropertyLength", "indexTimestamps"]) {
    if (out.invertedIndexConfig[flag] === false) delete out.invertedIndexConfig[flag];
  }
  out.multiTenancyConfig = {
    autoTenantActivation: !!input.multiTenancyConfig?.autoTenantActivation,
    autoTenantCreation: !!input.multiTenancyConfig?.autoTenantCreation,
    enabled: mt,
  };
  const deletionStrategy = existing.profile.currentDefaults ? "TimeBasedResolution" : "NoAutomatedResolution";
  out.replicationConfig = mergeDefaults({ asyncEnabled: false, deletionStrategy, factor: 1 }, input.replicationConfig);
  out.shardingConfig = mt
    ? { actualCount: 0, actualVirtualCount: 0, desiredCount: 0, desiredVirtualCount: 0, function: "", key: "", strategy: "", virtualPerPhysical: 0 }
    : { actualCount: 1, actualVirtualCount: 128, desiredCount: 1, desiredVirtualCount: 128, function: "murmur3", key: "_id", strategy: "hash", virtualPerPhysical: 128 };
  const tv = classTextVectorizers(out);
  out.properties = properties ? properties.map((p) => applyPropertyDefaults(p, tv)) : null;
  return out;
}

/** Validates one property added to an existing class (POST /v1/schema/{c}/properties). */
export function prepareProperty(cls: ClassDef, input: PropertyDef): PropertyDef {
  const prop = { ...input, name: lowerFirst(input.name ?? "") };
  validateProperty(prop, false);
  if ((cls.properties ?? []).some((p) => p.name.toLowerCase() === prop.name.toLowerCase())) {
    throw new SchemaError(`class "${cls.class}": conflict for property "${prop.name}": already in use or provided multiple times`);
  }
  return applyPropertyDefaults(prop, classTextVectorizers(cls));
}
