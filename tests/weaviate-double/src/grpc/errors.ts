// How a call on the JSON road fails: every failure of the call itself is HTTP 500 "unknown" with the
// server's text (a missing or wrong API key too), an RBAC refusal 403 "permission_denied". Protocol misses
// (no such method, missing headers) are plain-text 404s and never reach a method.

import { Reply, jsonReply } from "../http/reply.js";

export type RpcCode = "unknown" | "permission_denied";

export class RpcError extends Error {
  constructor(
    readonly code: RpcCode,
    message: string,
  ) {
    super(message);
  }
}

export const rpcFail = (message: string): never => {
  throw new RpcError("unknown", message);
};

export function rpcErrorReply(e: RpcError): Reply {
  return jsonReply(e.code === "permission_denied" ? 403 : 500, { code: e.code, message: e.message });
}

export function plainText(status: number, text: string): Reply {
  return { status, headers: { "Content-Type": "text/plain; charset=utf-8", "X-Content-Type-Options": "nosniff" }, body: text };
}
