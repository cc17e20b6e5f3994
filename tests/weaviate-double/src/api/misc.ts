// /v1, /v1/meta, /v1/nodes and the .well-known probes reached through the API router.

import { ownInfo } from "../auth/rbac.js";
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

function meta(_req: DoubleRequest, ctx: DoubleContext): Reply {
  const modules: Record<string, unknown> = {};
  for (const m of TEXT_VECTORIZERS) modules[m] = MODULE_META[m];
  return jsonReply(200, { grpcMaxMessageSize: 104858000, hostname: "http://[::]:8080", modules, version: ctx.profile.version });
}

function nodes(req: DoubleRequest, ctx: DoubleContext): Reply {
  const output = queryParam(req, "output") ?? "minimal";
  if (output !== "minimal" && output !== "verbose") return errorList(422, `output only supports "minimal" and "verbose" but got "${output}"`);
  const filter = req.params.className;
  const states = [...ctx.db.classes.values()].filter((s) => !filter || s.def.class === filter);
  const node: Record<string, unknown> = {
    batchStats: { queueLength: 0, ratePerSecond: 0 },
    gitHash: "d6e5a4c",
    name: "weaviate-0",
    shards: null,
    status: "HEALTHY",
    version: ctx.profile.version,
  };
  if (output === "verbose") {
    const shards = states.flatMap((s) =>
      [...s.shards.entries()].map(([tenant, objs]) => ({
        class: s.def.class,
        compressed: false,
        loaded: true,
        name: tenant || "shard0",
        objectCount: objs.size,
        vectorIndexingStatus: "READY",
        vectorQueueLength: 0,
      })),
    );
    node.shards = shards.length ? shards : null;
    node.stats = { objectCount: shards.reduce((n, s) => n + s.objectCount, 0), shardCount: shards.length };
  }
  return jsonReply(200, { nodes: [node] });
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
    .add("GET", "/v1/.well-known/live", () => emptyReply(200), { public: true })
    .add("GET", "/v1/.well-known/ready", () => emptyReply(200), { public: true })
    .add("GET", "/v1/.well-known/openid-configuration", () => emptyReply(404), { public: true });
}
