// Vector settings of a class: the index defaults a server fills in (they grew between releases), and
// named vectors (vectorConfig) checked with the server's messages.

import { Profile } from "../profile/profile.js";
import { SchemaError, TEXT_VECTORIZERS, type ClassDef, type Json } from "./schema.js";

const DISTANCES = ["cosine", "dot", "l2-squared", "manhattan", "hamming"];
const VECTOR_NAME = /^[_A-Za-z][_0-9A-Za-z]{0,229}$/;

export function isRecord(v: unknown): v is Record<string, Json> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

export function mergeDefaults(defaults: Record<string, Json>, given: unknown): Record<string, Json> {
  if (!isRecord(given)) return defaults;
  const out: Record<string, Json> = { ...defaults };
  for (const [k, v] of Object.entries(given)) {
    out[k] = isRecord(defaults[k]) && isRecord(v) ? mergeDefaults(defaults[k] as Record<string, Json>, v) : v;
  }
  return out;
}

/** Quantization switches that current servers add to every index. */
const CURRENT_QUANTIZATION = { skipDefaultQuantization: false, trackDefaultQuantization: false };

function hnswDefaults(profile: Profile): Record<string, Json> {
  const base: Record<string, Json> = {
    bq: { enabled: false },
    cleanupIntervalSeconds: 300,
    distance: "cosine",
    dynamicEfFactor: 8,
    dynamicEfMax: 500,
    dynamicEfMin: 100,
    ef: -1,
    efConstruction: 128,
    filterStrategy: "sweeping",
    flatSearchCutoff: 40000,
    maxConnections: 32,
    pq: {
      bitCompression: false,
      centroids: 256,
      enabled: false,
      encoder: { distribution: "log-normal", type: "kmeans" },
      segments: 0,
      trainingLimit: 100000,
    },
    skip: false,
    sq: { enabled: false, rescoreLimit: 20, trainingLimit: 100000 },
    vectorCacheMaxObjects: 1000000000000,
  };
  if (!profile.currentDefaults) return base;
  return {
    ...base,
    filterStrategy: "acorn",
    multivector: { aggregation: "maxSim", enabled: false, muvera: { dprojections: 16, enabled: false, ksim: 4, repetitions: 10 } },
    rq: { bits: 8, enabled: false, rescoreLimit: 20 },
    ...CURRENT_QUANTIZATION,
  };
}

function flatDefaults(profile: Profile): Record<string, Json> {
  const off = { cache: false, enabled: false, rescoreLimit: -1 };
  const base: Record<string, Json> = { bq: off, distance: "cosine", pq: off, vectorCacheMaxObjects: 1000000000000 };
  return profile.currentDefaults ? { ...base, rq: { bits: 8, ...off }, sq: off, ...CURRENT_QUANTIZATION } : base;
}

function indexTypes(profile: Profile): string[] {
  return profile.currentDefaults ? ["hnsw", "flat", "dynamic", "hfresh"] : ["hnsw", "flat", "dynamic"];
}

/** The stored vectorIndexType and vectorIndexConfig for a requested type and (partial) config. */
export function vectorIndex(profile: Profile, requestedType: string | undefined, given: unknown): { type: string; config: Record<string, Json> } {
  const type = requestedType || "hnsw";
  if (!indexTypes(profile).includes(type)) throw new SchemaError(`unrecognized or unsupported vectorIndexType "${type}"`);
  const defaults =
    type === "flat"
      ? flatDefaults(profile)
      : type === "dynamic"
        ? { distance: "cosine", threshold: 10000, hnsw: hnswDefaults(profile), flat: flatDefaults(profile) }
        : type === "hfresh"
          ? { distance: "cosine", ...CURRENT_QUANTIZATION }
          : hnswDefaults(profile);
  const config = mergeDefaults(defaults, given);
  const d = config.distance;
  if (typeof d !== "string" || !DISTANCES.includes(d)) throw new SchemaError(`invalid distance metric "${String(d)}"`);
  return { type, config };
}

/** Go's name for the type of a decoded JSON value, as "%T" prints it. */
function goType(v: unknown): string {
  if (v === null || v === undefined) return "<nil>";
  if (typeof v === "string") return "string";
  if (typeof v === "number") return "float64";
  if (typeof v === "boolean") return "bool";
  return Array.isArray(v) ? "[]interface {}" : "map[string]interface {}";
}

type VectorConfigInput = NonNullable<ClassDef["vectorConfig"]>;

/** Checks and fills the named vectors of a new class. */
export function prepareVectorConfig(profile: Profile, input: VectorConfigInput): VectorConfigInput {
  const out: VectorConfigInput = {};
  for (const [name, vc] of Object.entries(input)) {
    if (!VECTOR_NAME.test(name)) {
      throw new SchemaError(
        `class.VectorConfig target vector name "${name}" is not valid, in Weaviate target vector names are restricted to valid GraphQL names, which must be “/[_A-Za-z][_0-9A-Za-z]{0,229}/”.`,
      );
    }
    const vectorizer = vc?.vectorizer;
    if (!isRecord(vectorizer)) throw new SchemaError(`class.VectorConfig.Vectorizer must be an object, got ${goType(vectorizer)}`);
    const keys = Object.keys(vectorizer);
    if (keys.length !== 1) throw new SchemaError(`class.VectorConfig.Vectorizer must consist only 1 configuration, got: ${keys.length}`);
    const module = keys[0];
    if (module !== "none" && !TEXT_VECTORIZERS.includes(module)) throw new SchemaError(`class.VectorConfig.Vectorizer module with name ${module} doesn't exist`);
    const index = vectorIndex(profile, vc?.vectorIndexType, vc?.vectorIndexConfig);
    // A text module's defaults are merged in; "none" gets nothing.
    const moduleConfig = module === "none" ? {} : { vectorizeClassName: true, ...(isRecord(vectorizer[module]) ? (vectorizer[module] as object) : {}) };
    out[name] = { vectorizer: { [module]: moduleConfig }, vectorIndexType: index.type, vectorIndexConfig: index.config };
  }
  return out;
}
