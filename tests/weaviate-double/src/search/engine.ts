// One search over one class and tenant: filter, cursor, then keyword, vector or hybrid ranking, sorting,
// paging. GraphQL's Get uses it; a REST search can use the same request shape.

import { ClassState, Database, StoredObject } from "../db/store.js";
import { formatGoFloat32 } from "../json/encode.js";
import { bm25 } from "./bm25.js";
import { SearchError } from "./errors.js";
import { WhereInput, compileFilter } from "./filter.js";
import { SortKey, compareForSort } from "./sort.js";
import { Movement, chooseSpace, textQueryVector, vectorOf, vectorSearch } from "./vector.js";

export interface VectorLimits {
  certainty?: number;
  distance?: number;
  targetVectors?: string[];
}

export interface SearchRequest {
  limit: number;
  offset: number;
  /** Cut the ranked results after this many jumps in score or distance (vector, keyword and hybrid searches). */
  autocut?: number;
  after?: string;
  where?: WhereInput;
  sort?: SortKey[];
  bm25?: { query?: string; properties?: string[] };
  nearText?: VectorLimits & { concepts: string[]; moveTo?: MoveInput; moveAwayFrom?: MoveInput };
  nearVector?: VectorLimits & { vector: number[] };
  nearObject?: VectorLimits & { id?: string; beacon?: string };
  hybrid?: {
    query?: string;
    alpha?: number;
    vector?: number[];
    properties?: string[];
    fusionType?: "rankedFusion" | "relativeScoreFusion";
    maxVectorDistance?: number;
    targetVectors?: string[];
  };
}

export interface MoveInput {
  concepts?: string[];
  objects?: Array<{ id?: string; beacon?: string }>;
  force: number;
}

export interface Hit {
  obj: StoredObject;
  /** Vector distance (vector searches only). */
  distance?: number;
  /** Keyword or fused score (bm25 and hybrid only). */
  score?: number;
  explainScore?: string;
}

/** Candidates per leg of a hybrid search, as Weaviate's default hybrid search limit. */
const HYBRID_LEG_LIMIT = 100;

function objectById(state: ClassState, tenant: string, ref: { id?: string; beacon?: string }): StoredObject | undefined {
  const id = ref.id ?? ref.beacon?.split("/").pop();
  return id ? state.shard(tenant).get(id.toLowerCase()) : undefined;
}

function movement(state: ClassState, tenant: string, m: MoveInput | undefined, spaceName: string): Movement | undefined {
  if (!m) return undefined;
  const vectors = (m.objects ?? [])
    .map((ref) => objectById(state, tenant, ref))
    .map((o) => (o ? (spaceName === "" ? o.vector : o.vectors?.[spaceName]) : undefined))
    .filter((v): v is number[] => !!v);
  return { concepts: m.concepts, vectors, force: m.force };
}

export function search(db: Database, state: ClassState, tenant: string, req: SearchRequest): Hit[] {
  if (req.after !== undefined) {
    const clash = req.where ? "where" : req.sort?.length ? "sort" : req.offset ? "offset" : undefined;
    if (clash) throw new SearchError(`cursor api: invalid 'after' parameter: ${clash} cannot be set with after and limit parameters`);
  }
  const all = state.sorted(tenant);
  let candidates = all;
  if (req.where) {
    const pred = compileFilter(db, state.def, req.where, tenant);
    candidates = candidates.filter(pred);
  }
  // A cursor admits no filter, sort or offset (refused above), so its page is the next `limit` ids.
  if (req.after !== undefined) candidates = state.after(tenant, req.after.toLowerCase(), req.limit);
  const kinds = (["nearText", "nearVector", "nearObject", "bm25", "hybrid"] as const).filter((k) => req[k] !== undefined);
  if (kinds.length > 1) throw new SearchError(`parse search params: only one search type can be used at a time, got: ${kinds.join(", ")}`);
  if (req.bm25 && req.sort) throw new SearchError("bm25 search is not compatible with sort");
  if (kinds.length && req.after !== undefined) throw new SearchError("cursor api: invalid 'after' parameter: other params cannot be set with after and limit parameters");

  let hits: Hit[];
  if (req.bm25) {
    const query = req.bm25.query ?? "";
    if (!query) throw new SearchError("keyword search (bm25) must have query set");
    hits = bm25(state.def, all, candidates, query, req.bm25.properties).map((h) => ({ obj: h.obj, score: h.score, explainScore: h.explain }));
  } else if (req.hybrid) {
    hits = hybrid(state, tenant, all, candidates, req.hybrid, req.limit + req.offset);
  } else if (req.nearText || req.nearVector || req.nearObject) {
    const args = (req.nearText ?? req.nearVector ?? req.nearObject)!;
    const kind = req.nearText ? "nearText" : req.nearVector ? "nearVector" : "nearObject";
    const space = chooseSpace(state, tenant, args.targetVectors, kind, req.nearText?.concepts);
    let query: number[];
    let argument: string;
    if (req.nearText) {
      argument = "nearText";
      if (!space.module) throw new SearchError(`vectorize params: no text vectorizer configured for ${space.name ? `target vector "${space.name}"` : `class ${state.def.class}`}`);
      query = textQueryVector(req.nearText.concepts, movement(state, tenant, req.nearText.moveTo, space.name), movement(state, tenant, req.nearText.moveAwayFrom, space.name));
    } else if (req.nearVector) {
      argument = "nearVector";
      query = req.nearVector.vector;
    } else {
      argument = "nearObject";
      const source = objectById(state, tenant, req.nearObject!);
      const v = source && vectorOf(source, space);
      if (!v) throw new SearchError(`nearObject params: vector not found: no object with id ${req.nearObject!.id ?? req.nearObject!.beacon} in class ${state.def.class}`);
      query = v;
    }
    hits = vectorSearch(candidates, space, query, { certainty: args.certainty, distance: args.distance, argument });
  } else {
    hits = candidates.map((obj) => ({ obj }));
    if (req.sort && req.sort.length) hits.sort((a, b) => compareForSort(state, a.obj, b.obj, req.sort!));
  }
  const page = hits.slice(req.offset, req.offset + Math.max(0, req.limit));
  if (req.autocut && req.autocut > 0 && kinds.length) {
    const values = page.map((h) => (h.distance !== undefined ? h.distance : h.score ?? 0));
    return page.slice(0, autoCut(values, req.autocut));
  }
  return page;
}

/**
 * Weaviate's autocut: the values, scaled from 0 (first) to 1 (last), are compared with a straight line;
 * each local maximum of the difference marks a jump, and the list ends before the `cutOff`-th jump.
 */
export function autoCut(values: number[], cutOff: number): number {
  const n = values.length;
  if (n <= 1) return n;
  const step = 1 / (n - 1);
  const first = values[0];
  const last = values[n - 1];
  const diff = values.map((y, i) => (y - first) / (last - first) - i * step);
  let extrema = 0;
  for (let i = 1; i < n; i++) {
    const peak =
      i === n - 1 ? n > 2 && diff[i] > diff[i - 1] && diff[i] > diff[i - 2] : diff[i] > diff[i - 1] && diff[i] >= diff[i + 1];
    if (peak && ++extrema >= cutOff) return i;
  }
  return n;
}

function hybrid(state: ClassState, tenant: string, all: readonly StoredObject[], candidates: readonly StoredObject[], h: NonNullable<SearchRequest["hybrid"]>, wanted: number): Hit[] {
  const alpha = h.alpha ?? 0.75;
  if (alpha < 0 || alpha > 1) throw new SearchError("alpha should be between 0.0 and 1.0");
  const query = h.query ?? "";
  const legLimit = Math.max(HYBRID_LEG_LIMIT, wanted);
  const fusion = h.fusionType ?? "relativeScoreFusion";
  // The target is checked for any alpha, also one that skips the vector leg.
  const space = chooseSpace(state, tenant, h.targetVectors, "hybrid");
  const legs: Leg[] = [];

  if (alpha < 1) {
    const kw = query ? bm25(state.def, all, candidates, query, h.properties).slice(0, legLimit) : [];
    legs.push({ name: "keyword,bm25", weight: 1 - alpha, ranked: kw.map((k) => ({ obj: k.obj, value: k.score })) });
  }
  if (alpha > 0) {
    let vector = h.vector && h.vector.length ? h.vector : undefined;
    if (!vector) {
      if (!space.module) {
        throw new SearchError(`get vector input from modules provider: VectorFromInput was called without vectorizer on class ${state.def.class} for input ${query}`);
      }
      vector = textQueryVector([query]);
    }
    const vs = vectorSearch(candidates, space, vector, { distance: h.maxVectorDistance, argument: "hybrid" }).slice(0, legLimit);
    legs.push({ name: "vector,hybridVector", weight: alpha, ranked: vs.map((v) => ({ obj: v.obj, value: Math.fround(1 - v.distance) })) });
  }

  const fused = fusion === "rankedFusion" ? rankedFusion(legs) : relativeScoreFusion(legs);
  return [...fused.values()]
    .sort((a, b) => b.score - a.score || (a.obj.id < b.obj.id ? -1 : 1))
    .map((e) => ({ obj: e.obj, score: e.score, explainScore: e.explain }));
}

interface Leg {
  name: string;
  weight: number;
  ranked: Array<{ obj: StoredObject; value: number }>;
}

type Fused = Map<string, { obj: StoredObject; score: number; explain: string }>;

/** Each leg's values scaled to 0..1 (all equal: 1), times the leg's weight, summed in float32. */
function relativeScoreFusion(legs: Leg[]): Fused {
  const fused: Fused = new Map();
  for (const leg of legs) {
    const values = leg.ranked.map((r) => r.value);
    const min = Math.min(...values);
    const max = Math.max(...values);
    const weight = Math.fround(leg.weight);
    for (const r of leg.ranked) {
      const normalized = max === min ? weight : Math.fround(weight * Math.fround(Math.fround(r.value - min) / Math.fround(max - min)));
      const explain = `\nHybrid (Result Set ${leg.name}) Document ${r.obj.id}: original score ${formatGoFloat32(r.value)}, normalized score: ${formatGoFloat32(normalized)}`;
      const entry = fused.get(r.obj.id);
      if (entry) {
        entry.score = Math.fround(entry.score + normalized);
        entry.explain += " - " + explain;
      } else fused.set(r.obj.id, { obj: r.obj, score: normalized, explain });
    }
  }
  return fused;
}

/** Each object earns weight / (60 + its rank) in every leg that holds it. */
function rankedFusion(legs: Leg[]): Fused {
  const fused: Fused = new Map();
  for (const leg of legs) {
    leg.ranked.forEach((r, rank) => {
      const contribution = leg.weight / (60 + rank);
      const explain = `(hybrid) Document ${r.obj.id} contributed ${contribution} to the score (Result Set ${leg.name}, rank ${rank})`;
      const entry = fused.get(r.obj.id);
      if (entry) {
        entry.score = Math.fround(entry.score + contribution);
        entry.explain += "\n" + explain;
      } else fused.set(r.obj.id, { obj: r.obj, score: Math.fround(contribution), explain });
    });
  }
  return fused;
}
