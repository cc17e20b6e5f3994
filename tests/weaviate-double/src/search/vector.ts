// Vector search: choosing the vector space, building the query vector, distances and thresholds.

import { ClassState, StoredObject, VectorSpace, vectorSpaces, shardName } from "../db/store.js";
import { embedText } from "./vectorizer.js";
import { SearchError } from "./errors.js";

export function distance(metric: string, a: number[], b: number[]): number {
  if (a.length !== b.length) throw new SearchError(`vector search: vector lengths don't match: ${b.length} vs ${a.length}`);
  switch (metric) {
    case "dot": {
      let d = 0;
      for (let i = 0; i < a.length; i++) d += a[i] * b[i];
      return -d;
    }
    case "l2-squared": {
      let d = 0;
      for (let i = 0; i < a.length; i++) d += (a[i] - b[i]) ** 2;
      return d;
    }
    case "manhattan": {
      let d = 0;
      for (let i = 0; i < a.length; i++) d += Math.abs(a[i] - b[i]);
      return d;
    }
    case "hamming": {
      let d = 0;
      for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) d++;
      return d;
    }
    default:
      return cosineDistance(a, b);
  }
}

/** A vector's length, or 1 when it is already of unit length up to float32 rounding (the module's vectors). */
function unitLength(v: number[]): number {
  let sq = 0;
  for (const x of v) sq += x * x;
  const length = Math.sqrt(sq);
  return Math.abs(length - 1) < 1e-6 ? 1 : length;
}

/**
 * Cosine distance: 1 − the dot product of the two vectors scaled to unit length, never below 0 (a vector's
 * distance to itself is 0, not a rounding error under it). Stored vectors keep their given length.
 */
function cosineDistance(a: number[], b: number[]): number {
  const na = unitLength(a);
  const nb = unitLength(b);
  if (na === 0 || nb === 0) return 1;
  let dot = 0;
  for (let i = 0; i < a.length; i++) dot += a[i] * b[i];
  return Math.max(0, 1 - Math.fround(dot / (na * nb)));
}

export type VectorArgument = "nearText" | "nearVector" | "nearObject" | "hybrid";

const PICK_TARGET = "multiple vectorizers configuration found, please specify target vector name";

/** What a search without a target says on a class with two or more named vectors; each road words it its own way. */
const NO_TARGET: Record<VectorArgument, string> = {
  nearText: `explorer: get class: vectorize params: vectorize params: ${PICK_TARGET}`,
  nearVector: `explorer: get class: validate target vector: ${PICK_TARGET}`,
  nearObject: `explorer: get class: validate target vector: ${PICK_TARGET}`,
  hybrid: PICK_TARGET,
};

/** The shard a single-node class reads, as it appears in messages: <index>_<shard name>. */
export function shardId(state: ClassState, tenant: string): string {
  const index = state.def.class.toLowerCase();
  return `${index}_${shardName(state, tenant)}`;
}

function unknownTarget(state: ClassState, tenant: string, target: string, argument: VectorArgument, concepts: string[]): string {
  if (argument === "nearText") {
    return `explorer: get class: vectorize search vector: vectorize params: could not vectorize input for collection ${state.def.class} with search-type nearText, targetVector ${target} and parameters &{[${concepts.join(" ")}] 0 false 0 false <nil> <nil> [${target}]}. Make sure a vectorizer module is configured for this class`;
  }
  return `explorer: get class: vector search: object vector search at index ${state.def.class.toLowerCase()}: shard ${shardId(state, tenant)}: index for target vector "${target}" not found`;
}

/** The space a vector search runs in: the named target, or the only one the class has. */
export function chooseSpace(state: ClassState, tenant: string, targetVectors: string[] | undefined, argument: VectorArgument, concepts: string[] = []): VectorSpace {
  const spaces = vectorSpaces(state.def);
  if (targetVectors && targetVectors.length) {
    const space = spaces.find((s) => s.name === targetVectors[0] && s.name !== "");
    if (!space) throw new SearchError(unknownTarget(state, tenant, targetVectors[0], argument, concepts));
    return space;
  }
  if (spaces.length > 1) throw new SearchError(NO_TARGET[argument]);
  return spaces[0];
}

export function vectorOf(obj: StoredObject, space: VectorSpace): number[] | undefined {
  return space.name === "" ? obj.vector : obj.vectors?.[space.name];
}

function normalize(v: number[]): number[] {
  let sq = 0;
  for (const x of v) sq += x * x;
  const n = Math.sqrt(sq);
  return n ? v.map((x) => x / n) : v;
}

export interface Movement {
  concepts?: string[];
  vectors?: number[][];
  force: number;
}

/** The query vector of a nearText: the concepts' embedding, moved towards or away from other concepts. */
export function textQueryVector(concepts: string[], moveTo?: Movement, moveAwayFrom?: Movement): number[] {
  let q = embedText(concepts.join(" "));
  const target = (m: Movement): number[] | null => {
    const parts: number[][] = [];
    if (m.concepts && m.concepts.length) parts.push(embedText(m.concepts.join(" ")));
    for (const v of m.vectors ?? []) if (v.length === q.length) parts.push(normalize(v));
    if (!parts.length) return null;
    return normalize(parts.reduce((acc, v) => acc.map((x, i) => x + v[i])));
  };
  if (moveTo) {
    const t = target(moveTo);
    if (t) q = normalize(q.map((x, i) => x * (1 - moveTo.force) + t[i] * moveTo.force));
  }
  if (moveAwayFrom) {
    const t = target(moveAwayFrom);
    if (t) q = normalize(q.map((x, i) => x - t[i] * moveAwayFrom.force));
  }
  return q.map((x) => Math.fround(x));
}

export interface VectorHit {
  obj: StoredObject;
  distance: number;
}

/** Distances of all objects that have a vector in the space, closest first, within the thresholds. */
export function vectorSearch(
  objects: readonly StoredObject[],
  space: VectorSpace,
  query: number[],
  limits: { certainty?: number; distance?: number; argument: string },
): VectorHit[] {
  if (limits.certainty !== undefined && limits.distance !== undefined) {
    throw new SearchError(`${limits.argument} cannot provide both distance and certainty`);
  }
  if (limits.certainty !== undefined && space.distance !== "cosine") {
    throw new SearchError(`can't compute and return certainty when vector index is configured with ${space.distance} distance`);
  }
  const hits: VectorHit[] = [];
  for (const obj of objects) {
    const v = vectorOf(obj, space);
    if (!v) continue;
    const d = Math.fround(distance(space.distance, v, query));
    if (limits.distance !== undefined && d > limits.distance) continue;
    if (limits.certainty !== undefined && 1 - d / 2 < limits.certainty) continue;
    hits.push({ obj, distance: d });
  }
  return hits.sort((a, b) => a.distance - b.distance || (a.obj.id < b.obj.id ? -1 : 1));
}
