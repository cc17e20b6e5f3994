// Programmatic start of the Weaviate double: startWeaviateDouble({ port, seed, apiKey, graphql }).

import { fileURLToPath } from "node:url";
import { addBatchRoutes } from "./api/batch.js";
import { addGraphqlRoutes } from "./api/graphql.js";
import { addMiscRoutes } from "./api/misc.js";
import { addObjectRoutes } from "./api/objects.js";
import { addRestSearchRoutes } from "./api/restSearch.js";
import { addReferenceRoutes } from "./api/references.js";
import { addSchemaRoutes } from "./api/schema.js";
import { DoubleContext } from "./context.js";
import { FaultQueue, RequestLog, parseFault } from "./control.js";
import { SeedDocument, loadSeed, readSeedFile } from "./db/seed.js";
import { isJsonObject, decodeJson } from "./json/decode.js";
import { Reply, jsonReply } from "./http/reply.js";
import { DoubleRequest } from "./http/request.js";
import { Router } from "./http/router.js";
import { startHttpServer } from "./http/server.js";

export type { SeedDocument } from "./db/seed.js";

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
  addObjectRoutes(router);
  addBatchRoutes(router);
  addReferenceRoutes(router);
  addGraphqlRoutes(router);
  addRestSearchRoutes(router);
  return router;
}

function controlError(status: number, message: string): Reply {
  return jsonReply(status, { error: message });
}

export async function startWeaviateDouble(options: WeaviateDoubleOptions = {}): Promise<WeaviateDouble> {
  const seed: SeedDocument = typeof options.seed === "string" ? readSeedFile(options.seed) : options.seed ?? readSeedFile(DEFAULT_SEED_PATH);
  const graphqlAtStart = options.graphql ?? true;
  const ctx: DoubleContext = {
    db: loadSeed(seed),
    apiKey: options.apiKey || undefined,
    graphqlEnabled: graphqlAtStart,
    autoSchema: true,
    defaultLimit: 10,
    maxResults: 10000,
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
        ctx.db = loadSeed(seed);
        ctx.graphqlEnabled = graphqlAtStart;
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
    }
    return controlError(404, `unknown control request ${req.method} ${req.rawPath}`);
  };

  const running = await startHttpServer({ ctx, router: buildRouter(), faults, log, control }, options.port ?? DEFAULT_PORT);
  const address = running.server.address();
  const port = typeof address === "object" && address ? address.port : options.port ?? DEFAULT_PORT;
  return { url: `http://127.0.0.1:${port}`, port, close: running.close };
}
