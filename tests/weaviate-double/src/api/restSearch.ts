// The REST Search API: POST /v1/search/{collection}/near-text|bm25|hybrid|near-object, and the routes'
// wiring with POST /v1/aggregate/{collection}. They answer also where GraphQL is switched off. There is no
// near-vector route: its path gets the routes' 404 like any other unknown search type.

import { DoubleContext } from "../context.js";
import { isReferenceType, PropertyDef } from "../db/schema.js";
import { ClassState, vectorSpaces } from "../db/store.js";
import { parseUuid } from "../db/values.js";
import { T, TypeSpec } from "../json/bind.js";
import { WhereFilterModel } from "../json/models.js";
import { F32 } from "../json/encode.js";
import { JsonValue, toPlain } from "../json/decode.js";
import { Reply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest } from "../http/request.js";
import { Router } from "../http/router.js";
import { own } from "../own.js";
import { Hit, SearchRequest, search } from "../search/engine.js";
import { NULL_STATE_MESSAGE, SearchError } from "../search/errors.js";
import { WhereInput } from "../search/filter.js";
import { aggregate } from "./restAggregate.js";
import { answering, openRequest, refuse, tenantOf } from "./restCommon.js";

const stringList = T.slice(T.string(), "[]string");

// Fields the server keeps for later: naming one (with any value) is refused before anything else.
export const RESERVED_FIELDS = ["singlePrompt", "groupedTask", "groupBy", "numberOfGroups", "objectsPerGroup", "rerank"] as const;

const COMMON_FIELDS: Record<string, TypeSpec> = {
  limit: T.int64,
  offset: T.int64,
  autoLimit: T.int64,
  where: WhereFilterModel,
  returnProperties: stringList,
  returnReferences: T.any,
  returnMetadata: stringList,
  tenant: T.string(),
  consistencyLevel: T.string(),
  singlePrompt: T.any,
  groupedTask: T.any,
  groupBy: T.string(),
  numberOfGroups: T.any,
  objectsPerGroup: T.any,
  rerank: T.any,
};

const VECTOR_LIMITS: Record<string, TypeSpec> = { certainty: T.float64, distance: T.float64, targetVector: T.string() };

type Kind = "near-text" | "bm25" | "hybrid" | "near-object";

// The common fields live in an embedded struct, which names them in a bind error.
const COMMON_OWNER = Object.fromEntries(Object.keys(COMMON_FIELDS).map((f) => [f, "SearchCommon"]));

const MODELS: Record<Kind, TypeSpec> = {
  "near-text": T.struct("SearchNearTextRequest", { ...COMMON_FIELDS, ...VECTOR_LIMITS, query: stringList }, "models", COMMON_OWNER),
  bm25: T.struct("SearchBM25Request", { ...COMMON_FIELDS, query: T.string(), queryProperties: stringList }, "models", COMMON_OWNER),
  hybrid: T.struct("SearchHybridRequest", {
    ...COMMON_FIELDS,
    query: T.string(),
    alpha: T.float64,
    fusionType: T.string(),
    maxVectorDistance: T.float64,
    queryProperties: stringList,
    targetVector: T.string(),
  }, "models", COMMON_OWNER),
  "near-object": T.struct("SearchNearObjectRequest", { ...COMMON_FIELDS, ...VECTOR_LIMITS, id: T.string("strfmt.UUID") }, "models", COMMON_OWNER),
};

const METADATA = ["distance", "certainty", "score", "explainScore", "creationTime", "lastUpdateTime"];
const CONSISTENCY_LEVELS = ["ONE", "QUORUM", "ALL"];
const FUSION_TYPES: Record<string, "rankedFusion" | "relativeScoreFusion"> = { ranked: "rankedFusion", relativeScore: "relativeScoreFusion" };

export interface SearchBody {
  limit?: number;
  offset?: number;
  autoLimit?: number;
  where?: JsonValue;
  returnProperties?: string[];
  returnReferences?: JsonValue;
  returnMetadata?: string[];
  tenant?: string;
  consistencyLevel?: string;
  query?: string | string[];
  queryProperties?: string[];
  alpha?: number;
  fusionType?: string;
  maxVectorDistance?: number;
  certainty?: number;
  distance?: number;
  targetVector?: string;
  id?: string;
  [reserved: string]: unknown;
}

function checkPaging(ctx: DoubleContext, body: SearchBody): { limit: number; offset: number } {
  const limit = body.limit ?? 0;
  const offset = body.offset ?? 0;
  if (limit < 0) refuse(400, `limit must not be negative, got ${limit}`);
  if (offset < 0) refuse(400, `offset must not be negative, got ${offset}`);
  const effective = limit === 0 ? ctx.defaultLimit : limit;
  const max = ctx.maxResults;
  if (limit > max) refuse(400, `limit must not exceed QUERY_MAXIMUM_RESULTS (${max}), got ${limit}`);
  if (offset + effective > max) refuse(400, `offset + limit must not exceed QUERY_MAXIMUM_RESULTS (${max}), got ${offset + effective}`);
  return { limit: effective, offset };
}

function noSuchProperty(name: string, state: ClassState): string {
  return `no such prop with name '${name}' found in class '${state.def.class}' in the schema. Check your schema files for which properties in this class are available`;
}

/** The properties to return: the named ones (plain names of value properties), or all but references and blobs. */
function returnedProperties(state: ClassState, requested: string[] | undefined): PropertyDef[] {
  const props = state.def.properties ?? [];
  if (requested === undefined) return props.filter((p) => !isReferenceType(p.dataType) && p.dataType[0] !== "blob");
  return requested.map((name) => {
    if (name.includes(".")) refuse(400, `returnProperties: '${name}' is not a property name; nested and reference paths are not supported`);
    const prop = props.find((p) => p.name === name);
    if (!prop) return refuse(400, noSuchProperty(name, state));
    if (isReferenceType(prop.dataType)) refuse(400, `returnProperties: '${name}' is a reference property; select it with returnReferences`);
    return prop;
  });
}

function checkMetadata(requested: string[] | undefined): string[] {
  (requested ?? []).forEach((name, i) => {
    if (!METADATA.includes(name)) refuse(422, `returnMetadata.${i} in body should be one of [${METADATA.join(" ")}]`);
  });
  return requested ?? [];
}

function checkVectorLimits(body: SearchBody): void {
  if (body.certainty !== undefined && body.distance !== undefined) refuse(400, "certainty and distance cannot be set at the same time");
  if (body.certainty !== undefined && (body.certainty < 0 || body.certainty > 1)) refuse(400, `certainty must be between 0 and 1, got ${body.certainty}`);
}

function nonEmptyQuery(body: SearchBody): string {
  if (body.query === undefined) refuse(422, "query in body is required");
  if (body.query === "") refuse(400, "query must not be empty");
  return body.query as string;
}

function targetVectors(body: SearchBody): string[] | undefined {
  return body.targetVector ? [body.targetVector] : undefined;
}

/** The route's own fields as the shared search engine takes them. */
function searchArguments(kind: Kind, body: SearchBody, state: ClassState, tenant: string): Partial<SearchRequest> {
  switch (kind) {
    case "near-text": {
      const concepts = body.query as string[] | undefined;
      if (concepts === undefined) refuse(422, "query in body is required");
      if (!concepts!.length || concepts!.some((c) => !c)) refuse(400, "query must not be empty");
      checkVectorLimits(body);
      return { nearText: { concepts: concepts!, certainty: body.certainty, distance: body.distance, targetVectors: targetVectors(body) } };
    }
    case "bm25":
      return { bm25: { query: nonEmptyQuery(body), properties: body.queryProperties } };
    case "hybrid": {
      const query = nonEmptyQuery(body);
      const alpha = body.alpha ?? 0.75;
      if (alpha < 0 || alpha > 1) refuse(400, `alpha must be between 0 and 1, got ${alpha}`);
      if (body.maxVectorDistance !== undefined && alpha === 0) refuse(400, "maxVectorDistance needs a vector search part: alpha must be above 0");
      let fusionType: "rankedFusion" | "relativeScoreFusion" | undefined;
      if (body.fusionType !== undefined) {
        fusionType = own(FUSION_TYPES, body.fusionType);
        if (!fusionType) refuse(422, `fusionType in body should be one of [ranked relativeScore]`);
      }
      return {
        hybrid: { query, alpha, fusionType, maxVectorDistance: body.maxVectorDistance, properties: body.queryProperties, targetVectors: targetVectors(body) },
      };
    }
    case "near-object": {
      if (body.id === undefined) refuse(422, "id in body is required");
      const id = parseUuid(body.id!);
      if (!id) return refuse(422, `id in body must be of type uuid: "${body.id}"`);
      checkVectorLimits(body);
      if (!state.shard(tenant).get(id)) refuse(400, `no object with id ${id} in collection ${state.def.class}`);
      return { nearObject: { id, certainty: body.certainty, distance: body.distance, targetVectors: targetVectors(body) } };
    }
  }
}

/** The target vector checks of the vector routes, before anything runs (keyword search has no target). */
function checkTarget(kind: Kind, body: SearchBody, state: ClassState): void {
  if (kind === "bm25") return;
  const name = state.def.class;
  const named = vectorSpaces(state.def).filter((s) => s.name);
  const target = body.targetVector;
  if (!target) {
    if (named.length > 1) refuse(422, `collection ${name} has multiple vectors, but no target vectors were provided`);
    return;
  }
  const space = named.find((s) => s.name === target);
  if (!space) return refuse(400, `collection ${name} does not have named vector ${target} configured. Available named vectors [${named.map((s) => s.name).join(" ")}]`);
  if (space.module) return;
  const reason = `collection ${name} has no vectorizer module configured for target vector "${target}"`;
  if (kind === "near-text") refuse(422, `near-text is not supported: ${reason}`);
  if (kind === "hybrid" && (body.alpha ?? 0.75) > 0) refuse(422, `hybrid with alpha > 0 is not supported: ${reason}`);
}

/** The engine's own refusals: a name the request got wrong is the caller's mistake (400), the rest cannot
 * run (422); a filter the index cannot answer fails in the engine (500). */
function engineStatus(message: string): number {
  if (message === NULL_STATE_MESSAGE) return 500;
  if (message.startsWith("invalid 'where' filter")) return 400;
  if (message.startsWith("no such prop with name")) return 400;
  if (/^target vector ".*" not found/.test(message)) return 400;
  return 422;
}

function metadataOf(kind: Kind, state: ClassState, hit: Hit, wanted: string[], targetVector: string | undefined): Record<string, unknown> | undefined {
  const vectorSearch = kind === "near-text" || kind === "near-object";
  const space = vectorSpaces(state.def).find((s) => s.name === (targetVector ?? s.name));
  const out: Record<string, unknown> = {};
  for (const name of wanted) {
    if (name === "distance" && vectorSearch && hit.distance !== undefined) out.distance = new F32(hit.distance);
    if (name === "certainty" && vectorSearch && hit.distance !== undefined && space?.distance === "cosine") out.certainty = new F32(1 - hit.distance / 2);
    if (name === "score" && !vectorSearch && hit.score !== undefined) out.score = new F32(hit.score);
    if (name === "explainScore" && !vectorSearch && hit.explainScore !== undefined) out.explainScore = hit.explainScore;
    if (name === "creationTime") out.creationTime = hit.obj.creationTimeUnix;
    if (name === "lastUpdateTime") out.lastUpdateTime = hit.obj.lastUpdateTimeUnix;
  }
  return Object.keys(out).length ? out : undefined;
}

function runSearch(kind: Kind, req: DoubleRequest, ctx: DoubleContext): Reply {
  const started = Date.now();
  const { body, state } = openRequest<SearchBody>(req, ctx, MODELS[kind], RESERVED_FIELDS);
  const paging = checkPaging(ctx, body);
  const tenant = tenantOf(state, body.tenant, kind === "bm25" || kind === "hybrid" ? "object search" : "object vector search");
  checkTarget(kind, body, state);
  if (body.consistencyLevel !== undefined && !CONSISTENCY_LEVELS.includes(body.consistencyLevel)) {
    refuse(422, `consistencyLevel in body should be one of [${CONSISTENCY_LEVELS.join(" ")}]`);
  }
  const metadata = checkMetadata(body.returnMetadata);
  const properties = returnedProperties(state, body.returnProperties);
  if (body.returnReferences !== undefined) refuse(422, "returnReferences is not supported by the weaviate-double");
  if (body.autoLimit) refuse(422, "autoLimit is not supported by the weaviate-double");
  const where = body.where === undefined ? undefined : (toPlain(body.where) as WhereInput);
  const request: SearchRequest = { ...paging, where, ...searchArguments(kind, body, state, tenant) };
  let hits: Hit[];
  try {
    hits = search(ctx.db, state, tenant, request);
  } catch (e) {
    if (e instanceof SearchError) return refuse(engineStatus(e.message), e.message);
    throw e;
  }
  const results = hits.map((hit) => {
    const selected: Record<string, unknown> = {};
    for (const prop of properties) {
      const value = own(hit.obj.properties, prop.name);
      if (value !== undefined && value !== null) selected[prop.name] = value;
    }
    const meta = metadataOf(kind, state, hit, metadata, body.targetVector);
    return meta ? { id: hit.obj.id, metadata: meta, properties: selected } : { id: hit.obj.id, properties: selected };
  });
  return jsonReply(200, { results, tookMs: Date.now() - started });
}

/** Which routes a server in this REST Search mode has: near-text came first, the others a release later. */
const hasNearText = (ctx: DoubleContext) => ctx.restSearch !== "absent";
const hasAllRoutes = (ctx: DoubleContext) => ctx.restSearch === "on" || ctx.restSearch === "off";

export function addRestSearchRoutes(router: Router<DoubleContext>): void {
  for (const kind of Object.keys(MODELS) as Kind[]) {
    const when = kind === "near-text" ? hasNearText : hasAllRoutes;
    router.add("POST", `/v1/search/{collection}/${kind}`, answering((req, ctx) => runSearch(kind, req, ctx)), { when });
  }
  // A search type this server does not have: still the routes' error shape.
  router.add("POST", "/v1/search/{collection}/{kind}", (req) => errorList(404, `path ${req.rawPath} was not found`), { when: hasNearText });
  router.add("POST", "/v1/aggregate/{collection}", answering(aggregate), { when: hasAllRoutes });
}
