// The request pipeline, in the order a Weaviate server applies its layers: liveness probes, the root
// redirect, roads with their own protocol, CORS preflight, routing (404/405), authentication (401), content negotiation (415/406), then
// the handler. Scripted faults and the control API sit in front of all of it.

import { IncomingMessage, STATUS_CODES, Server, ServerResponse, createServer } from "node:http";
import { Socket } from "node:net";
import { CONTROL_PREFIX, FaultQueue, RequestLog, faultAnswers, faultBody } from "../control.js";
import { DoubleContext } from "../context.js";
import { CORS_HEADERS } from "./cors.js";
import { Reply, frameworkError, jsonReply } from "./reply.js";
import { DoubleRequest, cleanPath } from "./request.js";
import { Router, methodNotAllowed, notFound } from "./router.js";
import { User } from "../auth/rbac.js";
import { keyUser } from "../auth/access.js";

/** Request bodies above this are refused with 413 instead of being buffered. */
export const MAX_BODY_BYTES = 32 * 1024 * 1024;

const GO_REASONS: Record<number, string> = {
  413: "Request Entity Too Large",
  414: "Request URI Too Long",
  416: "Requested Range Not Satisfiable",
};

export function reasonPhrase(status: number): string {
  return GO_REASONS[status] ?? STATUS_CODES[status] ?? `status code ${status}`;
}

export interface ControlHandler {
  (req: DoubleRequest): Reply | Promise<Reply>;
}

export interface PipelineParts {
  ctx: DoubleContext;
  router: Router<DoubleContext>;
  faults: FaultQueue;
  log: RequestLog;
  control: ControlHandler;
}

function headerRecord(req: IncomingMessage): Record<string, string> {
  const out: Record<string, string> = {};
  const raw = req.rawHeaders;
  for (let i = 0; i + 1 < raw.length; i += 2) {
    const name = raw[i].toLowerCase();
    out[name] = out[name] === undefined ? raw[i + 1] : `${out[name]}, ${raw[i + 1]}`;
  }
  return out;
}

function validEscapes(path: string): boolean {
  try {
    for (const seg of path.split("/")) decodeURIComponent(seg);
    return true;
  } catch {
    return false;
  }
}

function mediaType(value: string): string | null {
  const type = value.split(";")[0].trim().toLowerCase();
  return /^[!#$%&'*+.^_`|~0-9a-z-]+\/[!#$%&'*+.^_`|~0-9a-z-]+$/.test(type) ? type : null;
}

function acceptsJson(accept: string | undefined): boolean {
  if (!accept || !accept.trim()) return true;
  return accept.split(",").some((part) => {
    const [range, ...params] = part.split(";").map((s) => s.trim().toLowerCase());
    const q = params.find((p) => p.startsWith("q="));
    if (q && Number(q.slice(2)) === 0) return false;
    return range === "*/*" || range === "application/*" || range === "application/json";
  });
}

const ANONYMOUS_401 =
  '{"code":401,"message": "anonymous access not enabled. Please authenticate through one of the available methods: [API-keys]" }';

/** 401 answers of the authentication layer, or the user of the key (undefined for anonymous access). */
function authenticate(req: DoubleRequest, ctx: DoubleContext): { denied: Reply } | { user?: User } {
  const header = req.headers["authorization"];
  const bearer = header?.startsWith("Bearer ") ? header.slice(7) : undefined;
  const token = bearer ?? req.query.get("access_token") ?? undefined;
  if (ctx.apiKey === undefined && !ctx.users) {
    if (token !== undefined) {
      return {
        denied: frameworkError(
          401,
          "no authentication scheme is configured (API Key or OIDC), but an 'Authorization' header was provided. Please configure an auth scheme or remove the header for anonymous access",
        ),
      };
    }
    return {};
  }
  if (token === undefined) return { denied: { status: 401, headers: { "Content-Type": "text/plain; charset=utf-8" }, body: ANONYMOUS_401 } };
  const user = keyUser(ctx, token);
  return user ? { user } : { denied: frameworkError(401, "unauthorized: invalid api key") };
}

/** Runs the API layers for a request that is neither a control request nor answered by a fault. */
async function answer(parts: PipelineParts, req: DoubleRequest): Promise<{ reply: Reply; cors: boolean }> {
  const { ctx, router } = parts;
  if (req.url === "/v1/.well-known/live" || req.url === "/v1/.well-known/ready") return { reply: { status: 200 }, cors: false };
  if (req.url === "/") {
    const body = req.method === "GET" || req.method === "HEAD" ? '<a href="/v1">Moved Permanently</a>.\n\n' : undefined;
    const headers: Record<string, string> = { Location: "/v1" };
    if (body) headers["Content-Type"] = "text/html; charset=utf-8";
    return { reply: { status: 301, headers, body }, cors: false };
  }
  const road = router.mounted(req.cleanPath, ctx);
  if (road) return { reply: await road(req, ctx), cors: false };
  if (req.method === "OPTIONS") return { reply: { status: 200 }, cors: true };
  const match = router.match(req.method, req.cleanPath, ctx);
  if (match.kind === "not-found") return { reply: notFound(req.rawPath), cors: true };
  if (match.kind === "not-allowed") return { reply: methodNotAllowed(req.method, match.allowed), cors: true };
  if (!match.public) {
    const auth = authenticate(req, ctx);
    if ("denied" in auth) return { reply: auth.denied, cors: true };
    req.user = auth.user;
  }
  if (req.body && req.body.length) {
    const raw = req.headers["content-type"];
    const type = raw === undefined || raw.trim() === "" ? "application/octet-stream" : mediaType(raw);
    if (type === null) {
      return { reply: frameworkError(400, `parsing Content-Type header from "${raw}" failed, because mime: expected slash after first token`), cors: true };
    }
    if (type !== "application/json" && type !== "application/yaml") {
      return { reply: frameworkError(415, `unsupported media type "${type}", only [application/yaml application/json] are allowed`), cors: true };
    }
  }
  if (!acceptsJson(req.headers["accept"])) {
    return { reply: frameworkError(406, "unsupported media type requested, only [application/json] are available"), cors: true };
  }
  req.params = match.params;
  try {
    return { reply: await match.handler(req, ctx), cors: true };
  } catch (e) {
    // A fault in the double itself must not take the server down; answer like an internal error.
    return { reply: jsonReply(500, { error: [{ message: `weaviate-double internal error: ${(e as Error)?.message ?? String(e)}` }] }), cors: true };
  }
}

function send(res: ServerResponse, reply: Reply, extra: Record<string, string>): void {
  if (res.headersSent || res.destroyed) return;
  const headers: Record<string, string> = { ...extra, ...(reply.headers ?? {}) };
  const body = reply.body === undefined ? undefined : Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(reply.body, "utf8");
  if (reply.status !== 204 && reply.status !== 304) headers["Content-Length"] = String(body?.length ?? 0);
  res.writeHead(reply.status, reply.reason ?? reasonPhrase(reply.status), headers);
  res.end(reply.status === 204 ? undefined : body);
}

export interface RunningServer {
  server: Server;
  close(): Promise<void>;
}

export function startHttpServer(parts: PipelineParts, port: number): Promise<RunningServer> {
  const timers = new Set<NodeJS.Timeout>();
  const sockets = new Set<Socket>();
  let closing = false;

  const delay = (ms: number, req: IncomingMessage) =>
    new Promise<void>((resolve) => {
      const finish = () => {
        clearTimeout(t);
        timers.delete(t);
        req.socket.off("close", finish);
        resolve();
      };
      const t = setTimeout(finish, ms);
      timers.add(t);
      req.socket.on("close", finish);
    });

  async function handle(req: IncomingMessage, res: ServerResponse, body: Buffer | null): Promise<void> {
    const url = req.url ?? "/";
    const qIndex = url.indexOf("?");
    const rawPath = qIndex < 0 ? url : url.slice(0, qIndex);
    const method = (req.method ?? "GET").toUpperCase();
    const headers = headerRecord(req);
    if (!rawPath.startsWith("/") || !validEscapes(rawPath)) {
      send(res, { status: 400, headers: { "Content-Type": "text/plain; charset=utf-8", Connection: "close" }, body: "400 Bad Request" }, {});
      return;
    }
    const request: DoubleRequest = {
      method,
      url,
      rawPath,
      cleanPath: cleanPath(rawPath),
      query: new URLSearchParams(qIndex < 0 ? "" : url.slice(qIndex + 1)),
      headers,
      body,
      params: {},
    };
    if (rawPath.startsWith(CONTROL_PREFIX) || rawPath === CONTROL_PREFIX.slice(0, -1)) {
      const reply = method === "OPTIONS" ? { status: 200 } : await parts.control(request);
      send(res, reply, CORS_HEADERS);
      return;
    }
    parts.log.record(method, url, headers, body);
    const fault = parts.faults.take(method, rawPath);
    if (fault) {
      if (fault.delayMs) await delay(fault.delayMs, req);
      if (req.socket.destroyed || closing) return;
      if (fault.drop === "before-head") {
        req.socket.destroy();
        return;
      }
      if (faultAnswers(fault)) {
        const status = fault.status ?? 200;
        const payload = faultBody(fault);
        const h: Record<string, string> = { ...CORS_HEADERS };
        const contentType = fault.contentType ?? (fault.body !== undefined || fault.bodySize !== undefined ? "application/json" : undefined);
        if (contentType) h["Content-Type"] = contentType;
        Object.assign(h, fault.headers);
        if (fault.drop === "after-head") {
          h["Content-Length"] = String(payload.length || 1024);
          res.writeHead(status, fault.reason ?? reasonPhrase(status), h);
          res.flushHeaders();
          setImmediate(() => req.socket.destroy());
          return;
        }
        send(res, { status, reason: fault.reason, body: payload }, h);
        return;
      }
      if (fault.truncateAfter !== undefined) {
        // Carried out as usual (a write is stored), but the answer breaks off: always short of its length.
        const { reply, cors } = await answer(parts, request);
        const body = reply.body === undefined ? Buffer.alloc(0) : Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(reply.body, "utf8");
        const length = Math.max(body.length, fault.truncateAfter + 1);
        const h = { ...(cors ? { ...CORS_HEADERS, Vary: "Origin" } : {}), ...fault.headers, ...(reply.headers ?? {}), "Content-Length": String(length) };
        res.writeHead(reply.status, reply.reason ?? reasonPhrase(reply.status), h);
        res.write(body.subarray(0, fault.truncateAfter));
        setImmediate(() => req.socket.destroy());
        return;
      }
    }
    const { reply, cors } = await answer(parts, request);
    send(res, reply, cors ? (method === "OPTIONS" ? CORS_HEADERS : { ...CORS_HEADERS, Vary: "Origin" }) : {});
  }

  const server = createServer((req, res) => {
    const declared = Number(req.headers["content-length"] ?? "0");
    if (Number.isFinite(declared) && declared > MAX_BODY_BYTES) {
      send(res, { ...frameworkError(413, "request body too large"), headers: { "Content-Type": "application/json", Connection: "close" } }, CORS_HEADERS);
      req.socket.end();
      return;
    }
    const chunks: Buffer[] = [];
    let size = 0;
    let refused = false;
    req.on("data", (chunk: Buffer) => {
      if (refused) return;
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        refused = true;
        chunks.length = 0;
        send(res, { ...frameworkError(413, "request body too large"), headers: { "Content-Type": "application/json", Connection: "close" } }, CORS_HEADERS);
        req.socket.end();
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => {
      if (refused) return;
      const body = size ? Buffer.concat(chunks, size) : null;
      handle(req, res, body).catch(() => {
        if (!res.headersSent) send(res, jsonReply(500, { error: [{ message: "weaviate-double internal error" }] }), CORS_HEADERS);
        else res.destroy();
      });
    });
    req.on("error", () => res.destroy());
  });
  server.on("connection", (s: Socket) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });
  server.on("clientError", (_err, socket: Socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\n400 Bad Request");
    else socket.destroy();
  });

  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve({
        server,
        close: () =>
          new Promise<void>((done) => {
            closing = true;
            for (const t of timers) clearTimeout(t);
            timers.clear();
            server.close(() => done());
            for (const s of sockets) s.destroy();
          }),
      });
    });
  });
}
