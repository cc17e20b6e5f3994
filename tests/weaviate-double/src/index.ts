// Programmatic start of the Weaviate double: startWeaviateDouble({ port, seed, apiKey, graphql, profile, ... }).

import { fileURLToPath } from "node:url";
import { addAliasRoutes } from "./api/aliases.js";
import { addAuthzRoutes } from "./api/authz.js";
import { addBackupRoutes } from "./api/backups.js";
import { addBatchRoutes } from "./api/batch.js";
import { UsersDocument, parseUsers, readUsersFile } from "./auth/rbac.js";
import { addGraphqlRoutes } from "./api/graphql.js";
import { addMiscRoutes } from "./api/misc.js";
import { addObjectRoutes } from "./api/objects.js";
import { addRestSearchRoutes } from "./api/restSearch.js";
import { addReferenceRoutes } from "./api/references.js";
import { addSchemaRoutes } from "./api/schema.js";
import { addTenantRoutes } from "./api/tenants.js";
import { addGrpcWebRoad } from "./grpc/road.js";
import { DoubleContext } from "./context.js";
import { FaultQueue, RequestLog, parseFault } from "./control.js";
import { GeneratePlan, generate } from "./db/generate.js";
import { SeedDocument, loadSeed, readSeedFile } from "./db/seed.js";
import { Database } from "./db/store.js";
import { isJsonObject, decodeJson } from "./json/decode.js";
import { Reply, jsonReply } from "./http/reply.js";
import { DoubleRequest } from "./http/request.js";
import { Router } from "./http/router.js";
import { startHttpServer } from "./http/server.js";
import { ClassOrder, ClassOrderer } from "./profile/order.js";
import { DEFAULT_PROFILE, PROFILES, ProfileName, REST_SEARCH_MODES, RestSearchMode } from "./profile/profile.js";

export type { SeedDocument } from "./db/seed.js";
export type { ProfileName, RestSearchMode } from "./profile/profile.js";
export type { UsersDocument } from "./auth/rbac.js";
export type { GeneratePlan } from "./db/generate.js";

export const DEFAULT_SEED_PATH = fileURLToPath(new URL("../seed/default.json", import.meta.url));
export const DEFAULT_PORT = 8083;

export interface WeaviateDoubleOptions {
  /** 0 picks any free port; default 8083. */
  port?: number;
  /** A seed file path or a seed document; default: seed/default.json. */
  seed?: string | SeedDocument;
  /** When set, every API request needs "Authorization: Bearer <apiKey>". */
  apiKey?: string;
  /** GraphQL on (default) or off, as on servers with GraphQL disabled. */
  graphql?: boolean;
  /** The server generation to imitate; default 1.39. */
  profile?: ProfileName;
  /** REST Search availability; default: the profile's ("on" for 1.39, "absent" for 1.28). */
  restSearch?: RestSearchMode;
  /** How GET /v1/schema orders classes; default: shuffled per call on 1.39, creation order on 1.28. */
  classOrder?: ClassOrder;
  /** Seed of the shuffled class order (same seed, same sequence of orders); default 1. */
  orderSeed?: number;
  /** A generated data set instead of the seed: N classes and M objects spread over them. */
  generate?: GeneratePlan;
  /** RBAC users: a users file path or its document; default: the seed's "users" member, else no RBAC. */
  users?: string | UsersDocument;
  /** The gRPC API's JSON road; default: on where the profile has it (1.39, 1.40), never on 1.28. */
  grpcWeb?: boolean;
  /** Writes to an unknown class or property create it (Weaviate's AUTOSCHEMA_ENABLED); default on. */
  autoSchema?: boolean;
  /** QUERY_DEFAULTS_LIMIT: the page size of a listing or search that names none; default 10. */
  queryDefaultsLimit?: number;
  /** QUERY_MAXIMUM_RESULTS: offset + limit may not exceed this; default 10000. */
  queryMaximumResults?: number;
}

export interface WeaviateDouble {
  url: string;
  port: number;
  close(): Promise<void>;
}

export function buildRouter(): Router<DoubleContext> {
  const router = new Router<DoubleContext>();
  addMiscRoutes(router);
  addSchemaRoutes(router);
  addAliasRoutes(router);
  addTenantRoutes(router);
  addObjectRoutes(router);
  addBatchRoutes(router);
  addReferenceRoutes(router);
  addGraphqlRoutes(router);
  addRestSearchRoutes(router);
  addGrpcWebRoad(router);
  addAuthzRoutes(router);
  addBackupRoutes(router);
  return router;
}

function controlError(status: number, message: string): Reply {
  return jsonReply(status, { error: message });
}

/** The seed a profile starts from when none is given: the common seed plus the profile's additions. */
export function defaultSeed(profile: ProfileName): SeedDocument {
  const parts = [DEFAULT_SEED_PATH, ...PROFILES[profile].seedExtras.map((f) => fileURLToPath(new URL(`../seed/${f}`, import.meta.url)))].map(readSeedFile);
  return {
    classes: parts.flatMap((p) => p.classes ?? []),
    tenants: parts.reduce<NonNullable<SeedDocument["tenants"]>>((all, p) => {
      for (const [name, list] of Object.entries(p.tenants ?? {})) all[name] = [...(all[name] ?? []), ...list];
      return all;
    }, {}),
    objects: parts.flatMap((p) => p.objects ?? []),
  };
}

export async function startWeaviateDouble(options: WeaviateDoubleOptions = {}): Promise<WeaviateDouble> {
  const profile = PROFILES[options.profile ?? DEFAULT_PROFILE];
  if (!profile) throw new Error(`unknown profile ${JSON.stringify(options.profile)}`);
  const seed: SeedDocument = options.generate
    ? {}
    : typeof options.seed === "string"
      ? readSeedFile(options.seed)
      : (options.seed ?? defaultSeed(profile.name));
  const load = (): Database => {
    const db = loadSeed(seed, profile);
    if (options.generate) generate(db, options.generate);
    return db;
  };
  const graphqlAtStart = options.graphql ?? true;
  const restSearchAtStart = options.restSearch ?? profile.restSearch;
  const usersDoc = options.users ?? (seed.users ? { users: seed.users } : undefined);
  // Read again on a reset: role assignments change the users.
  const loadUsers = () => (usersDoc === undefined ? undefined : typeof usersDoc === "string" ? readUsersFile(usersDoc) : parseUsers(usersDoc));
  const ctx: DoubleContext = {
    db: load(),
    profile,
    apiKey: options.apiKey || undefined,
    users: loadUsers(),
    createdRoles: [],
    backups: new Map(),
    graphqlEnabled: graphqlAtStart,
    restSearch: restSearchAtStart,
    classOrder: new ClassOrderer(options.classOrder ?? (profile.shuffledClasses ? "shuffled" : "stable"), options.orderSeed ?? 1),
    autoSchema: options.autoSchema ?? true,
    grpcWeb: profile.grpcWeb === undefined ? false : (options.grpcWeb ?? profile.grpcWeb),
    defaultLimit: options.queryDefaultsLimit ?? 10,
    maxResults: options.queryMaximumResults ?? 10000,
    graphqlDefaultLimit: 100,
  };
  const faults = new FaultQueue();
  const log = new RequestLog();

  const control = (req: DoubleRequest): Reply => {
    const route = `${req.method} ${req.rawPath.replace(/\/+$/, "")}`;
    switch (route) {
      case "POST /__double/faults": {
        const fault = parseFault(req.body);
        if (typeof fault === "string") return controlError(400, fault);
        faults.add(fault);
        return jsonReply(200, { pending: faults.pending() });
      }
      case "GET /__double/faults":
        return jsonReply(200, { pending: faults.pending() });
      case "DELETE /__double/faults":
        faults.clear();
        return jsonReply(200, { pending: [] });
      case "POST /__double/reset":
        ctx.db = load();
        ctx.users = loadUsers();
        ctx.createdRoles = [];
        ctx.backups = new Map();
        ctx.graphqlEnabled = graphqlAtStart;
        ctx.restSearch = restSearchAtStart;
        ctx.classOrder.restart();
        faults.clear();
        log.clear();
        return jsonReply(200, { reset: true });
      case "GET /__double/requests":
        return jsonReply(200, log.list());
      case "DELETE /__double/requests":
        log.clear();
        return jsonReply(200, []);
      case "POST /__double/graphql": {
        const decoded = req.body ? decodeJson(req.body) : null;
        const value = decoded && decoded.ok && isJsonObject(decoded.value) ? decoded.value : null;
        if (!value || typeof value.enabled !== "boolean") return controlError(400, 'the body must be {"enabled": true|false}');
        ctx.graphqlEnabled = value.enabled;
        return jsonReply(200, { enabled: ctx.graphqlEnabled });
      }
      case "GET /__double/graphql":
        return jsonReply(200, { enabled: ctx.graphqlEnabled });
      case "POST /__double/rest-search": {
        const decoded = req.body ? decodeJson(req.body) : null;
        const value = decoded && decoded.ok && isJsonObject(decoded.value) ? decoded.value : null;
        const mode = value?.mode as RestSearchMode | undefined;
        if (!mode || !REST_SEARCH_MODES.includes(mode)) return controlError(400, `the body must be {"mode": ${REST_SEARCH_MODES.map((m) => `"${m}"`).join("|")}}`);
        ctx.restSearch = mode;
        return jsonReply(200, { mode });
      }
      case "GET /__double/rest-search":
        return jsonReply(200, { mode: ctx.restSearch });
    }
    return controlError(404, `unknown control request ${req.method} ${req.rawPath}`);
  };

  const running = await startHttpServer({ ctx, router: buildRouter(), faults, log, control }, options.port ?? DEFAULT_PORT);
  const address = running.server.address();
  const port = typeof address === "object" && address ? address.port : options.port ?? DEFAULT_PORT;
  return { url: `http://127.0.0.1:${port}`, port, close: running.close };
}
