// The gRPC API's JSON road on the REST port: POST /v1/grpc-web/weaviate.v1.Weaviate/<Method> with
// Content-Type application/json and Connect-Protocol-Version 1. It sits in front of the REST router and
// has its own protocol answers (plain-text 404/405), its own preflight, and its own way to fail a key.

import { keyUser } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { Reply, jsonReply } from "../http/reply.js";
import { DoubleRequest } from "../http/request.js";
import { Router } from "../http/router.js";
import { aggregateMethod } from "./aggregate.js";
import { RpcError, plainText, rpcErrorReply, rpcFail } from "./errors.js";
import { batchDeleteMethod, batchObjectsMethod } from "./batch.js";
import { AggregateRequestLayout, BatchDeleteRequestLayout, BatchObjectsRequestLayout, SearchRequestLayout, TenantsGetRequestLayout } from "./messages.js";
import { MessageLayout, decodeMessage } from "./protojson.js";
import { searchMethod } from "./search.js";
import { tenantsGetMethod } from "./tenants.js";

export const GRPC_WEB_PREFIX = "/v1/grpc-web/";
const SERVICE = "weaviate.v1.Weaviate";

interface Method {
  layout: MessageLayout;
  run(req: DoubleRequest, ctx: DoubleContext, msg: never): unknown;
}

const METHODS: Record<string, Method> = {
  Search: { layout: SearchRequestLayout, run: searchMethod },
  Aggregate: { layout: AggregateRequestLayout, run: aggregateMethod },
  TenantsGet: { layout: TenantsGetRequestLayout, run: tenantsGetMethod },
  BatchObjects: { layout: BatchObjectsRequestLayout, run: batchObjectsMethod },
  BatchDelete: { layout: BatchDeleteRequestLayout, run: batchDeleteMethod },
};

/** What a page on another origin may read of an answer, and (preflight) send. */
const CORS: Record<string, string> = {
  "Access-Control-Allow-Origin": "*",
  "Access-Control-Expose-Headers": "Grpc-Status, Grpc-Message, Grpc-Status-Details-Bin",
  Vary: "Origin",
};
const PREFLIGHT: Record<string, string> = {
  ...CORS,
  "Access-Control-Allow-Methods": "POST",
  "Access-Control-Allow-Headers": "Content-Type, Connect-Protocol-Version, Authorization",
};

const notFound = () => plainText(404, "Not Found\n");

/** The user of the call's key; with keys configured, a missing or wrong one fails the call itself. */
function authenticate(req: DoubleRequest, ctx: DoubleContext): void {
  if (ctx.apiKey === undefined && !ctx.users) return;
  const header = req.headers["authorization"];
  const user = header?.startsWith("Bearer ") ? keyUser(ctx, header.slice(7)) : undefined;
  if (!user) rpcFail("extract auth: unauthorized: invalid api key");
  req.user = user;
}

/** Answers a request under the road's prefix. */
function answer(req: DoubleRequest, ctx: DoubleContext): Reply {
  const [service, name, ...rest] = req.cleanPath.slice(GRPC_WEB_PREFIX.length).split("/");
  const method = service === SERVICE && !rest.length && Object.prototype.hasOwnProperty.call(METHODS, name) ? METHODS[name] : undefined;
  if (req.method !== "POST") return method ? plainText(405, "Method Not Allowed\n") : notFound();
  const type = (req.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
  if (!method || type !== "application/json" || req.headers["connect-protocol-version"] === undefined) return notFound();
  try {
    authenticate(req, ctx);
    const msg = decodeMessage(req.body, method.layout);
    return jsonReply(200, method.run(req, ctx, msg as never));
  } catch (e) {
    if (e instanceof RpcError) return rpcErrorReply(e);
    throw e;
  }
}

export function addGrpcWebRoad(router: Router<DoubleContext>): void {
  router.mount(
    GRPC_WEB_PREFIX,
    (req, ctx) => {
      if (req.method === "OPTIONS") return { status: 200, headers: PREFLIGHT };
      const reply = answer(req, ctx);
      return { ...reply, headers: { ...CORS, ...reply.headers } };
    },
    (ctx) => ctx.grpcWeb,
  );
}
