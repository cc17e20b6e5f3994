// The Search method: the request read into the search engine's form (paging, cursor, filters, sort, one
// search kind with its target vector), the engine run, and each hit written with what was asked of it.

import { DoubleContext } from "../context.js";
import { ClassState, vectorSpaces } from "../db/store.js";
import { DoubleRequest } from "../http/request.js";
import { SearchRequest, search } from "../search/engine.js";
import { maxResultsMessage } from "../search/errors.js";
import { shardId, vectorOf } from "../search/vector.js";
import { readableClass } from "./collection.js";
import { readFloat32 } from "./encode.js";
import { rpcFail } from "./errors.js";
import { reading, readTenant } from "./failures.js";
import { whereOf } from "./filters.js";
import { HybridMsg, NearVectorMsg, SearchRequestMsg, TargetsMsg } from "./messages.js";
import { Ranking, metadataResult, propertiesResult } from "./results.js";

const noSuchProperty = (name: string, state: ClassState) =>
  `no such prop with name '${name}' found in class '${state.def.class}' in the schema. Check your schema files for which properties in this class are available`;

function targetOf(args: { targets?: TargetsMsg; targetVectors?: string[] }, state: ClassState): string[] | undefined {
  const names = args.targets?.targetVectors?.length ? args.targets.targetVectors : args.targetVectors;
  if (names?.length) return names;
  if (vectorSpaces(state.def).filter((s) => s.name).length > 1) {
    rpcFail(`extract target vectors: class ${state.def.class} has multiple vectors, but no target vectors were provided`);
  }
  return undefined;
}

/** The query vector of a nearVector, from whichever of its forms the request used. */
function queryVector(nv: NearVectorMsg, target: string | undefined): number[] {
  const forTarget = nv.vectorForTargets?.find((v) => v.name === target);
  const bytes =
    forTarget?.vectors?.[0]?.vectorBytes ?? forTarget?.vectorBytes ?? (target ? nv.vectorPerTarget?.[target] : undefined) ?? nv.vectors?.[0]?.vectorBytes ?? nv.vectorBytes;
  if (bytes && bytes.length) return readFloat32(bytes);
  return nv.vector ?? [];
}

function hybridArguments(h: HybridMsg, state: ClassState): SearchRequest["hybrid"] {
  const alpha = h.useAlphaParam ? h.alphaParam ?? 0 : h.alpha ?? 0;
  const vector = h.vectorBytes?.length ? readFloat32(h.vectorBytes) : h.vector?.length ? h.vector : undefined;
  const fusionType = h.fusionType === "FUSION_TYPE_RANKED" ? "rankedFusion" : "relativeScoreFusion";
  return { query: h.query ?? "", alpha, vector, properties: h.properties, fusionType, targetVectors: alpha > 0 ? targetOf(h, state) : undefined };
}

/** The vector length the index holds (its entry point's), to refuse a query of another length as the index does. */
function checkLength(state: ClassState, tenant: string, targets: string[] | undefined, query: number[]): void {
  const space = vectorSpaces(state.def).find((s) => s.name === (targets?.[0] ?? s.name));
  if (!space) return;
  const entry = state.sorted(tenant).map((o) => vectorOf(o, space)).find((v) => v && v.length);
  if (entry && entry.length !== query.length) {
    rpcFail(
      `explorer: get class: concurrentTargetVectorSearch): explorer: get class: vector search: object vector search at index ${state.def.class.toLowerCase()}: shard ${shardId(state, tenant)}: vector search: knn search: distance between entrypoint and query node: ${entry.length} vs ${query.length}: vector lengths don't match`,
    );
  }
}

/** The search kind of the request in the engine's form; refuses two kinds at once. */
export function searchKind(msg: SearchRequestMsg, state: ClassState, tenant: string): { request: Partial<SearchRequest>; ranking: Ranking } {
  const near = msg.nearText ?? msg.nearVector ?? msg.nearObject;
  if (near && (msg.bm25Search || msg.hybridSearch)) {
    rpcFail(`conflict: both near<Media> and keyword-based (${msg.bm25Search ? "bm25" : "hybrid"}) arguments present, choose one`);
  }
  if (msg.bm25Search && msg.hybridSearch) rpcFail("conflict: both bm25 and hybrid arguments present, choose one");
  if (msg.bm25Search) return { request: { bm25: { query: msg.bm25Search.query ?? "", properties: msg.bm25Search.properties } }, ranking: "keyword" };
  if (msg.hybridSearch) return { request: { hybrid: hybridArguments(msg.hybridSearch, state) }, ranking: "keyword" };
  if (msg.nearText) {
    const t = msg.nearText;
    return { request: { nearText: { concepts: t.query ?? [], certainty: t.certainty, distance: t.distance, targetVectors: targetOf(t, state) } }, ranking: "vector" };
  }
  if (msg.nearVector) {
    const nv = msg.nearVector;
    const targetVectors = targetOf(nv, state);
    const vector = queryVector(nv, targetVectors?.[0]);
    checkLength(state, tenant, targetVectors, vector);
    return { request: { nearVector: { vector, certainty: nv.certainty, distance: nv.distance, targetVectors } }, ranking: "vector" };
  }
  if (msg.nearObject) {
    const no = msg.nearObject;
    const targetVectors = targetOf(no, state);
    const id = (no.id ?? "").toLowerCase();
    if (!state.shard(tenant).get(id)) rpcFail("explorer: get class: concurrentTargetVectorSearch): explorer: get class: vectorize search vector: nearObject params: vector not found");
    return { request: { nearObject: { id, certainty: no.certainty, distance: no.distance, targetVectors } }, ranking: "vector" };
  }
  return { request: {}, ranking: "none" };
}

export function searchMethod(req: DoubleRequest, ctx: DoubleContext, msg: SearchRequestMsg): unknown {
  const started = performance.now();
  const state = readableClass(req, ctx, msg.collection, "read_data", msg.tenant);
  if (msg.after) {
    if (msg.filters) rpcFail("cursor api: invalid 'after' parameter: where cannot be set with after and limit parameters");
    if (msg.sortBy?.length) rpcFail("cursor api: invalid 'after' parameter: sort cannot be set with after and limit parameters");
  }
  const sort = (msg.sortBy ?? []).map((s, i) => {
    const path = s.path?.[0] ?? "";
    if (!path.startsWith("_") && !(state.def.properties ?? []).some((p) => p.name === path)) {
      rpcFail(`invalid 'sort' parameter: sort parameter at position ${i}: ${noSuchProperty(path, state)}`);
    }
    return { path, desc: !s.ascending };
  });
  const limit = msg.limit || ctx.defaultLimit;
  const offset = msg.offset ?? 0;
  if (offset + limit > ctx.maxResults) {
    rpcFail(`explorer: list class: search: invalid pagination params: ${maxResultsMessage(offset, limit, ctx.maxResults)}`);
  }
  const reader = { search: msg };
  const where = msg.filters ? reading(() => whereOf(ctx.db, state.def, msg.filters!), state, "", reader) : undefined;
  const tenant = readTenant(state, msg.tenant, reader);
  const { request, ranking } = searchKind(msg, state, tenant);
  const hits = reading(
    () => search(ctx.db, state, tenant, { limit, offset, after: msg.after || undefined, where, sort: sort.length ? sort : undefined, ...request }),
    state,
    tenant,
    reader,
  );
  const meta = msg.metadata ?? {};
  const results = hits.map((hit) => ({
    properties: propertiesResult(ctx.db, state, hit.obj, msg.properties, null),
    metadata: metadataResult(state.def, hit.obj, meta, hit, ranking),
  }));
  return { took: (performance.now() - started) / 1000, results, generativeGroupedResult: "", groupByResults: [] };
}
