// How an answer of the double is compared with one recorded from a real Weaviate: what is left out
// (figures that change from run to run), what counts as a set, and how close numbers must be.

export interface Exchange {
  name: string;
  poll?: boolean;
  request: { method: string; path: string; headers: Record<string, string>; body: unknown };
  response: { status: number; contentType: string; body: unknown };
}

export interface Difference {
  path: string;
  recorded: unknown;
  double: unknown;
}

type Json = Record<string, unknown>;
const isJson = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

/** Members left out on both sides: timings, build facts, and figures that lag or change per run. */
const LEFT_OUT = new Set(["took", "tookMs", "version", "gitHash", "hostname", "batchStats", "stats", "raft", "objectCount"]);
/**
 * Only their presence is compared: times; a backup's size (that of the server's own files); and the
 * addresses of the recording's machine (as its hostname).
 */
const PRESENCE_ONLY = new Set([
  "creationTimeUnix",
  "lastUpdateTimeUnix",
  "startedAt",
  "completedAt",
  "deletionTimeUnixMilli",
  "_creationTimeUnix",
  "_lastUpdateTimeUnix",
  "size",
  "leaderAddress",
]);
/** Lists a server keeps in a map, so any order is right. */
const SETS = new Set(["classes", "tenants"]);

// A shard's random name (12 letters and digits, at least one digit or capital) — as a value or inside a
// message, but not the last group of a UUID.
const SHARD_NAME = /(?<![-A-Za-z0-9])(?=[A-Za-z0-9]{0,11}[A-Z0-9])(?=[A-Za-z0-9]{0,11}[a-z])[A-Za-z0-9]{12}(?![-A-Za-z0-9])/g;
const NUMERIC_TEXT = /^-?\d+\.\d+(e[-+]?\d+)?$/;

/**
 * Whether the answer lists the results of a filter without an order: a filter alone, with no sort, no
 * search that ranks and no cursor, comes back in an order Weaviate does not promise.
 */
export function unorderedResults(request: Exchange["request"]): boolean {
  const body = request.body as Json | null;
  const filtered = isJson(body) && typeof body.query === "string" ? /\bwhere\s*:/.test(body.query) : hasFilter(body);
  if (!filtered) return false;
  const text = typeof request.body === "string" ? request.body : JSON.stringify(request.body ?? "");
  return !/\bsort\s*:|"sortBy"|\b(bm25|hybrid|near(Text|Vector|Object))\s*:|"(bm25Search|hybridSearch|nearText|nearVector|nearObject|after)"|\bafter\s*:/.test(text);
}

/** A REST `where` or gRPC `filters` member holding a filter, anywhere in a JSON body. */
function hasFilter(value: unknown): boolean {
  if (Array.isArray(value)) return value.some(hasFilter);
  if (!isJson(value)) return false;
  return Object.entries(value).some(([k, v]) => ((k === "where" || k === "filters") && isJson(v) && "operator" in v) || hasFilter(v));
}

function canonical(value: unknown): string {
  return JSON.stringify(value, (_k, v) =>
    v && typeof v === "object" && !Array.isArray(v) ? Object.fromEntries(Object.entries(v).sort(([a], [b]) => (a < b ? -1 : 1))) : v,
  );
}

function sortedAsSet(list: unknown[]): unknown[] {
  return [...list].sort((a, b) => {
    const x = canonical(a);
    const y = canonical(b);
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

/** The comparable form of a body: left-out members removed, times and the like and shard names masked, sets sorted. */
export function normalize(value: unknown, opts: { unordered: boolean; topLevelSet: boolean }, key = "", depth = 0): unknown {
  if (typeof value === "string") return value.replace(SHARD_NAME, "<shard>");
  if (Array.isArray(value)) {
    const items = value.map((v) => normalize(v, opts, "", depth + 1));
    const objects = items.length > 0 && items.every((v) => v !== null && typeof v === "object");
    if (SETS.has(key) || (depth === 0 && opts.topLevelSet) || (opts.unordered && objects)) return sortedAsSet(items);
    return items;
  }
  if (value && typeof value === "object") {
    const out: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(value)) {
      if (LEFT_OUT.has(k)) continue;
      out[k] = PRESENCE_ONLY.has(k) && v !== null ? "<present>" : normalize(v, opts, k, depth + 1);
    }
    return out;
  }
  return value;
}

function closeNumbers(a: number, b: number): boolean {
  if (a === b) return true;
  // Vectors and distances are float32 on the server: equal to about 1e-6.
  return Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(a), Math.abs(b));
}

/** The places where two normalized bodies differ, at most `limit` of them. */
export function differences(recorded: unknown, double: unknown, path = "", out: Difference[] = [], limit = 20): Difference[] {
  if (out.length >= limit) return out;
  if (typeof recorded === "number" && typeof double === "number") {
    if (!closeNumbers(recorded, double)) out.push({ path, recorded, double });
    return out;
  }
  if (typeof recorded === "string" && typeof double === "string" && NUMERIC_TEXT.test(recorded) && NUMERIC_TEXT.test(double)) {
    if (!closeNumbers(Number(recorded), Number(double))) out.push({ path, recorded, double });
    return out;
  }
  if (Array.isArray(recorded) && Array.isArray(double)) {
    if (recorded.length !== double.length) out.push({ path: `${path}.length`, recorded: recorded.length, double: double.length });
    for (let i = 0; i < Math.min(recorded.length, double.length); i++) differences(recorded[i], double[i], `${path}[${i}]`, out, limit);
    return out;
  }
  if (isJson(recorded) && isJson(double)) {
    const keys = [...new Set([...Object.keys(recorded), ...Object.keys(double)])].sort();
    for (const k of keys) {
      const p = path ? `${path}.${k}` : k;
      if (!(k in double)) out.push({ path: p, recorded: recorded[k], double: "<missing>" });
      else if (!(k in recorded)) out.push({ path: p, recorded: "<missing>", double: double[k] });
      else differences(recorded[k], double[k], p, out, limit);
      if (out.length >= limit) break;
    }
    return out;
  }
  if (recorded !== double) out.push({ path, recorded, double });
  return out;
}

/** An id the server made up for an object written without one is random: only its presence counts. */
function maskMadeIds(request: Exchange["request"], body: unknown): unknown {
  if (request.method !== "POST" || !isJson(request.body)) return body;
  const path = request.path.split("?")[0];
  const mask = (given: unknown, answered: unknown) =>
    isJson(given) && given.id === undefined && isJson(answered) && typeof answered.id === "string" ? { ...answered, id: "<made id>" } : answered;
  if (path === "/v1/objects") return mask(request.body, body);
  const given = request.body.objects;
  if (path === "/v1/batch/objects" && Array.isArray(given) && Array.isArray(body)) return body.map((item, i) => mask(given[i], item));
  return body;
}

/** Status and body of a recorded exchange against the double's answer, by the rules above. */
export function compareAnswer(exchange: Exchange, status: number, body: unknown): Difference[] {
  const { request } = exchange;
  const opts = { unordered: unorderedResults(request), topLevelSet: /\/tenants\/?$/.test(request.path.split("?")[0]) };
  const out: Difference[] = [];
  if (status !== exchange.response.status) out.push({ path: "status", recorded: exchange.response.status, double: status });
  const side = (b: unknown) => normalize(maskMadeIds(request, b), opts);
  return differences(side(exchange.response.body), side(body), "body", out);
}
