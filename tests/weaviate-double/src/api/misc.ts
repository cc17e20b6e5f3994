// /v1, /v1/meta, /v1/nodes and the .well-known probes reached through the API router.

import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { forbidden } from "../auth/access.js";
import { ownInfo } from "../auth/rbac.js";
import { NODE_NAME, shardName } from "../db/store.js";
import { DoubleContext } from "../context.js";
import { MODULE_META, TEXT_VECTORIZERS } from "../db/schema.js";
import { Reply, emptyReply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, queryParam } from "../http/request.js";
import { Router } from "../http/router.js";

function root(): Reply {
  const link = (href: string, name: string, documentationHref?: string) => ({ documentationHref, href, name });
  return jsonReply(200, {
    links: [
      link("/v1/meta", "Meta information about this instance/cluster", "https://weaviate.io/developers/weaviate/api/rest#tag/meta"),
      link("/v1/schema", "view complete schema", "https://weaviate.io/developers/weaviate/api/rest#tag/schema"),
      link("/v1/schema/{className}", "CRUD schema", "https://weaviate.io/developers/weaviate/api/rest#tag/schema"),
      link("/v1/objects/{id}", "CRUD objects", "https://weaviate.io/developers/weaviate/api/rest#tag/objects"),
      link("/v1/batch", "Batch operations", "https://weaviate.io/developers/weaviate/api/rest#tag/batch"),
      link("/v1/graphql", "GraphQL API", "https://weaviate.io/developers/weaviate/api/graphql"),
      link("/v1/nodes", "Node information", "https://weaviate.io/developers/weaviate/api/rest#tag/nodes"),
    ],
  });
}

// The modules a current server lists: the API-based modules it enables by default, text2vec-transformers
// (answered by the small "hashed words" model) and backup-filesystem.
const CURRENT_MODULES = JSON.parse(readFileSync(fileURLToPath(new URL("../profile/modules.json", import.meta.url)), "utf8")) as Record<string, unknown>;

function meta(_req: DoubleRequest, ctx: DoubleContext): Reply {
  let modules: Record<string, unknown> = CURRENT_MODULES;
  if (!ctx.profile.currentDefaults) {
    modules = {};
    for (const m of TEXT_VECTORIZERS) modules[m] = MODULE_META[m];
  }
  return jsonReply(200, { grpcMaxMessageSize: 104858000, hostname: "http://[::]:8080", modules, version: ctx.profile.version });
}

/** Where the node's raft would listen on a server of its own. */
const RAFT_ADDRESS = "127.0.0.1:8300";

function nodes(req: DoubleRequest, ctx: DoubleContext): Reply {
  const output = queryParam(req, "output") ?? "minimal";
  if (output !== "minimal" && output !== "verbose") return errorList(422, `output only supports "minimal" and "verbose" but got "${output}"`);
  const refused = forbidden(req, ctx, { action: "read_nodes", verbosity: output, collection: output === "verbose" ? (req.params.className ?? "*") : "*" });
  if (refused) return errorList(403, refused);
  const filter = req.params.className;
  const states = [...ctx.db.classes.values()].filter((s) => !filter || s.def.class === filter);
  const node: Record<string, unknown> = {
    batchStats: { queueLength: 0, ratePerSecond: 0 },
    gitHash: "d6e5a4c",
    name: NODE_NAME,
    operationalMode: "ReadWrite",
    shards: null,
    status: "HEALTHY",
    version: ctx.profile.version,
  };
  if (output === "verbose") {
    // The loaded shards, by class: a class's one shard, or each active tenant of it.
    const shards = states
      .sort((a, b) => (a.def.class < b.def.class ? -1 : 1))
      .flatMap((s) => {
        const names = s.multiTenant ? [...s.tenants].filter(([, status]) => status === "HOT").map(([t]) => t) : [""];
        return names.map((tenant) => ({
          asyncReplicationStatus: [],
          class: s.def.class,
          compressed: false,
          loaded: true,
          name: shardName(s, tenant),
          numberOfReplicas: 1,
          objectCount: s.count(tenant),
          replicationFactor: 1,
          vectorIndexingStatus: "READY",
          vectorQueueLength: 0,
        }));
      });
    node.shards = shards.length ? shards : null;
    node.stats = { objectCount: shards.reduce((n, s) => n + s.objectCount, 0), shardCount: shards.length };
  }
  return jsonReply(200, { nodes: [node] });
}

/** GET /v1/cluster/statistics: the raft state of the one node, its own leader. */
function clusterStatistics(req: DoubleRequest, ctx: DoubleContext): Reply {
  const refused = forbidden(req, ctx, { action: "read_cluster", collection: "*" });
  if (refused) return errorList(403, refused);
  const index = String(ctx.db.classes.size);
  const raft = {
    appliedIndex: index,
    commitIndex: index,
    fsmPending: "0",
    lastContact: "0",
    lastLogIndex: index,
    lastLogTerm: "1",
    lastSnapshotIndex: "0",
    lastSnapshotTerm: "0",
    latestConfiguration: [{ address: RAFT_ADDRESS, id: NODE_NAME, suffrage: 0 }],
    latestConfigurationIndex: "0",
    numPeers: "0",
    protocolVersion: "3",
    protocolVersionMax: "3",
    protocolVersionMin: "0",
    snapshotVersionMax: "1",
    snapshotVersionMin: "0",
    state: "Leader",
    term: "1",
  };
  const node = { bootstrapped: true, candidates: {}, dbLoaded: true, isVoter: true, leaderAddress: RAFT_ADDRESS, leaderId: NODE_NAME, name: NODE_NAME, open: true, raft, ready: true, status: "HEALTHY" };
  return jsonReply(200, { statistics: [node], synchronized: true });
}

/** The user of the key and its roles; needs no permission. Anonymous access has no user to report. */
function ownInfoRoute(req: DoubleRequest, ctx: DoubleContext): Reply {
  return req.user ? jsonReply(200, ownInfo(req.user, !!ctx.users)) : emptyReply(401);
}

export function addMiscRoutes(router: Router<DoubleContext>): void {
  router
    .add("GET", "/v1", root)
    .add("GET", "/v1/users/own-info", ownInfoRoute)
    .add("GET", "/v1/meta", meta)
    .add("GET", "/v1/nodes", nodes)
    .add("GET", "/v1/nodes/{className}", nodes)
    .add("GET", "/v1/cluster/statistics", clusterStatistics)
    .add("GET", "/v1/.well-known/live", () => emptyReply(200), { public: true })
    .add("GET", "/v1/.well-known/ready", () => emptyReply(200), { public: true })
    .add("GET", "/v1/.well-known/openid-configuration", () => emptyReply(404), { public: true });
}
