// The control API under /__double/: scripted faults for the next matching requests, the request log,
// reset to the seed and the GraphQL switch. Tests use it; Weaviate has no such paths.

import { decodeJson, isJsonObject, toPlain } from "./json/decode.js";

export const CONTROL_PREFIX = "/__double/";

export interface Fault {
  method?: string;
  path: string;
  times: number;
  delayMs?: number;
  status?: number;
  reason?: string;
  body?: string;
  contentType?: string;
  drop?: "before-head" | "after-head";
  bodySize?: number;
  /** Extra response headers of the scripted answer, e.g. Retry-After on a 429. */
  headers?: Record<string, string>;
  /** The request takes effect as usual, but its answer breaks off after this many bytes of the body. */
  truncateAfter?: number;
}

export interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string | null;
  bodyTruncated?: true;
  /** When it arrived, milliseconds since the epoch: lets a test see the wait between a failure and its retry. */
  at: number;
}

const MAX_LOGGED_BODY = 1024 * 1024;
const MAX_LOG_ENTRIES = 10000;
/** Bodies kept in the log at most; the oldest entries go first. */
const MAX_LOG_BYTES = 64 * 1024 * 1024;
const MAX_DELAY_MS = 10 * 60 * 1000;
const MAX_BODY_SIZE = 256 * 1024 * 1024;

export class FaultQueue {
  private faults: Fault[] = [];

  add(f: Fault): void {
    this.faults.push(f);
  }
  clear(): void {
    this.faults = [];
  }
  pending(): Fault[] {
    return this.faults.map((f) => ({ ...f }));
  }
  /**
   * Takes one use of the first fault matching the request. Preflights (OPTIONS) match only a fault that names
   * OPTIONS, so a browser's preflight never eats a fault meant for the request that follows it.
   */
  take(method: string, path: string): Fault | undefined {
    const idx = this.faults.findIndex((f) => (f.method ? f.method === method : method !== "OPTIONS") && path.startsWith(f.path));
    if (idx < 0) return undefined;
    const f = this.faults[idx];
    f.times -= 1;
    if (f.times <= 0) this.faults.splice(idx, 1);
    return { ...f };
  }
}

export class RequestLog {
  private entries: LoggedRequest[] = [];
  private bytes = 0;

  record(method: string, path: string, headers: Record<string, string>, body: Buffer | null): void {
    const entry: LoggedRequest = { method, path, headers, body: null, at: Date.now() };
    if (body && body.length) {
      if (body.length > MAX_LOGGED_BODY) {
        entry.body = body.subarray(0, MAX_LOGGED_BODY).toString("utf8");
        entry.bodyTruncated = true;
      } else entry.body = body.toString("utf8");
    }
    this.entries.push(entry);
    this.bytes += entry.body?.length ?? 0;
    while (this.entries.length > 1 && (this.entries.length > MAX_LOG_ENTRIES || this.bytes > MAX_LOG_BYTES)) {
      this.bytes -= this.entries.shift()!.body?.length ?? 0;
    }
  }
  list(): LoggedRequest[] {
    return this.entries;
  }
  clear(): void {
    this.entries = [];
    this.bytes = 0;
  }
}

/** Parses and checks the body of POST /__double/faults. Returns the fault or an error text. */
export function parseFault(body: Buffer | null): Fault | string {
  if (!body || !body.length) return "a JSON body is required";
  const decoded = decodeJson(body);
  if (!decoded.ok) return decoded.eof ? "a JSON body is required" : `invalid JSON: ${decoded.message}`;
  if (!isJsonObject(decoded.value)) return "the body must be a JSON object";
  const v = toPlain(decoded.value) as Record<string, unknown>;
  const known = ["method", "path", "times", "delayMs", "status", "reason", "body", "contentType", "drop", "bodySize", "headers", "truncateAfter"];
  const unknown = Object.keys(v).filter((k) => !known.includes(k));
  if (unknown.length) return `unknown member ${JSON.stringify(unknown[0])}`;
  if (typeof v.path !== "string" || !v.path.startsWith("/")) return `"path" must be a string starting with "/"`;
  const f: Fault = { path: v.path, times: 1 };
  if (v.method !== undefined) {
    if (typeof v.method !== "string" || !/^[A-Za-z]+$/.test(v.method)) return `"method" must be an HTTP method name`;
    f.method = v.method.toUpperCase();
  }
  const int = (name: string, min: number, max: number): number | undefined | string => {
    const x = v[name];
    if (x === undefined) return undefined;
    if (typeof x !== "number" || !Number.isInteger(x) || x < min || x > max) return `"${name}" must be an integer from ${min} to ${max}`;
    return x;
  };
  for (const [name, min, max] of [
    ["times", 1, 1000000],
    ["delayMs", 0, MAX_DELAY_MS],
    ["status", 200, 999],
    ["bodySize", 0, MAX_BODY_SIZE],
    ["truncateAfter", 0, MAX_BODY_SIZE],
  ] as const) {
    const r = int(name, min, max);
    if (typeof r === "string") return r;
    if (r !== undefined) (f as unknown as Record<string, number>)[name] = r;
  }
  for (const name of ["reason", "body", "contentType"] as const) {
    const x = v[name];
    if (x === undefined) continue;
    if (typeof x !== "string") return `"${name}" must be a string`;
    if (name !== "body" && /[\r\n]/.test(x)) return `"${name}" must not contain line breaks`;
    if (name !== "body" && !/^[\t\x20-\x7e]*$/.test(x)) return `"${name}" must be printable ASCII`;
    f[name] = x;
  }
  if (v.drop !== undefined) {
    if (v.drop !== "before-head" && v.drop !== "after-head") return `"drop" must be "before-head" or "after-head"`;
    f.drop = v.drop;
  }
  if (f.truncateAfter !== undefined && faultAnswers(f)) {
    return `"truncateAfter" cuts the real answer; it goes with none of "status", "body", "bodySize" and "drop"`;
  }
  if (v.headers !== undefined) {
    const headers = parseFaultHeaders(v.headers);
    if (typeof headers === "string") return headers;
    f.headers = headers;
  }
  return f;
}

// Names are HTTP tokens and values one printable line, so a script cannot split the response head.
function parseFaultHeaders(x: unknown): Record<string, string> | string {
  const message = `"headers" must be an object of header names to printable single-line texts`;
  if (typeof x !== "object" || x === null || Array.isArray(x)) return message;
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(x)) {
    if (!/^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/.test(name) || typeof value !== "string" || !/^[\t\x20-\x7e]*$/.test(value)) return message;
    out[name] = value;
  }
  return out;
}

/** Whether a fault replaces the answer (otherwise it only delays the normal one). */
export function faultAnswers(f: Fault): boolean {
  return f.drop !== undefined || f.status !== undefined || f.body !== undefined || f.bodySize !== undefined;
}

/** The body a fault sends: its text, stretched or cut to bodySize when given (JSON padding without a text). */
export function faultBody(f: Fault): Buffer {
  const size = f.bodySize;
  if (size === undefined) return Buffer.from(f.body ?? "", "utf8");
  if (f.body !== undefined && f.body.length > 0) {
    const unit = Buffer.from(f.body, "utf8");
    const out = Buffer.alloc(size);
    for (let off = 0; off < size; off += unit.length) unit.copy(out, off, 0, Math.min(unit.length, size - off));
    return out;
  }
  const frame = '{"padding":""}';
  if (size < frame.length) return Buffer.alloc(size, 0x20);
  const out = Buffer.alloc(size, 0x78);
  out.write('{"padding":"', 0, "latin1");
  out.write('"}', size - 2, "latin1");
  return out;
}
