// The request as handlers see it: cleaned path, Go-style query access, lower-case headers, raw body.

import { JsonValue, decodeJson } from "../json/decode.js";
import { TypeSpec, bind } from "../json/bind.js";
import { Reply, parseBodyError, requiredBody } from "./reply.js";
import type { User } from "../auth/rbac.js";

export interface DoubleRequest {
  method: string;
  /** The request target as received (path and query). */
  url: string;
  /** The path as received, still percent-encoded. */
  rawPath: string;
  /** The path after dot-segment and slash cleaning, still percent-encoded (what routing matches). */
  cleanPath: string;
  query: URLSearchParams;
  headers: Record<string, string>;
  /** The body bytes, or null when the request had none. */
  body: Buffer | null;
  /** Path parameters of the matched route, percent-decoded. */
  params: Record<string, string>;
  /** The user of the API key, once authenticated (none with anonymous access). */
  user?: User;
}

/** Go's path.Clean for an absolute path. */
export function cleanPath(p: string): string {
  const out: string[] = [];
  for (const seg of p.split("/")) {
    if (seg === "" || seg === ".") continue;
    if (seg === "..") out.pop();
    else out.push(seg);
  }
  return "/" + out.join("/");
}

/** The first value of a query parameter; an empty value counts as absent, as the API's binder treats it. */
export function queryParam(req: DoubleRequest, name: string): string | undefined {
  const v = req.query.get(name);
  return v === null || v === "" ? undefined : v;
}

export type Bound<T> = { ok: true; value: T } | { ok: false; reply: Reply };

/**
 * Decodes and binds a JSON body. `required` bodies that are absent (or only whitespace) give the framework's
 * 422 "body in body is required"; optional absent bodies give `undefined`.
 */
export function bindBody<T>(req: DoubleRequest, shape: TypeSpec, required: boolean): Bound<T | undefined> {
  if (!req.body || req.body.length === 0) return required ? { ok: false, reply: requiredBody() } : { ok: true, value: undefined };
  const decoded = decodeJson(req.body);
  if (!decoded.ok) {
    if (decoded.eof) return required ? { ok: false, reply: requiredBody() } : { ok: true, value: undefined };
    return { ok: false, reply: parseBodyError(decoded.message) };
  }
  const bound = bind(decoded.value as JsonValue, shape);
  if (!bound.ok) return { ok: false, reply: parseBodyError(bound.message) };
  // A JSON null leaves Go's target at its zero value: an empty struct or list.
  const value = bound.value === undefined ? (shape.k === "slice" ? [] : {}) : bound.value;
  return { ok: true, value: value as T };
}
