// A JSON decoder that behaves like the one in front of Weaviate's handlers (Go's json.Decoder with
// UseNumber): the same error texts, numbers kept as their literal text, only the first value read.

/** A JSON number kept as written, like Go's json.Number. */
export class GoNumber {
  constructor(readonly text: string) {}
  toNumber(): number {
    return Number(this.text);
  }
  /** The value when the literal is an int64 literal, else undefined (Go's Number.Int64). */
  toInt(): number | undefined {
    if (!/^-?\d+$/.test(this.text)) return undefined;
    const n = BigInt(this.text);
    if (n > 9223372036854775807n || n < -9223372036854775808n) return undefined;
    return Number(n);
  }
}

export type JsonValue = null | boolean | string | GoNumber | JsonValue[] | JsonObject;
export interface JsonObject {
  [key: string]: JsonValue;
}

export type DecodeResult =
  | { ok: true; value: JsonValue }
  | { ok: false; eof: true }
  | { ok: false; eof: false; message: string };

const MAX_DEPTH = 10000;

/** Go's quoteChar: how a byte is shown inside a syntax error message. */
export function quoteChar(c: number): string {
  if (c === 0x27) return "'\\''";
  if (c === 0x22) return "'\"'";
  const map: Record<number, string> = { 7: "\\a", 8: "\\b", 12: "\\f", 10: "\\n", 13: "\\r", 9: "\\t", 11: "\\v", 0x5c: "\\\\" };
  if (map[c]) return `'${map[c]}'`;
  if (c < 0x20 || c === 0x7f) return `'\\x${c.toString(16).padStart(2, "0")}'`;
  if (c >= 0x80 && c < 0xa0) return `'\\u${c.toString(16).padStart(4, "0")}'`;
  if (c === 0xad) return "'\\u00ad'";
  return `'${String.fromCharCode(c)}'`;
}

class SyntaxFail {
  constructor(readonly message: string) {}
}
class EofFail {}

function isSpace(c: number): boolean {
  return c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;
}
function isDigit(c: number): boolean {
  return c >= 0x30 && c <= 0x39;
}

function createObject(): JsonObject {
  return Object.create(null) as JsonObject;
}

/**
 * Decodes the first JSON value of `body`. Leading whitespace only (or nothing) reports `eof` (Go's io.EOF);
 * a value cut short reports "unexpected EOF"; text after the first value is ignored, as Go's Decoder does.
 */
export function decodeJson(body: Buffer | string): DecodeResult {
  const buf = typeof body === "string" ? Buffer.from(body, "utf8") : body;
  let i = 0;
  const n = buf.length;
  while (i < n && isSpace(buf[i])) i++;
  if (i >= n) return { ok: false, eof: true };
  try {
    return { ok: true, value: parseValue() };
  } catch (e) {
    if (e instanceof EofFail) return { ok: false, eof: false, message: "unexpected EOF" };
    if (e instanceof SyntaxFail) return { ok: false, eof: false, message: e.message };
    throw e;
  }

  function fail(c: number, context: string): never {
    throw new SyntaxFail(`invalid character ${quoteChar(c)} ${context}`);
  }
  function peek(): number {
    if (i >= n) throw new EofFail();
    return buf[i];
  }
  function skipSpace(): void {
    while (i < n && isSpace(buf[i])) i++;
  }

  // Iterative over containers so that deep nesting cannot exhaust the stack.
  function parseValue(): JsonValue {
    type Frame = { kind: "array"; value: JsonValue[] } | { kind: "object"; value: JsonObject; key: string };
    const stack: Frame[] = [];
    let result: JsonValue = null;
    let haveResult = false;
    for (;;) {
      // Read one value start.
      skipSpace();
      const c = peek();
      let scalar: JsonValue | undefined;
      if (c === 0x7b || c === 0x5b) {
        if (stack.length + 1 > MAX_DEPTH) throw new SyntaxFail("exceeded max depth");
        i++;
        skipSpace();
        if (c === 0x5b) {
          const arr: JsonValue[] = [];
          if (peek() === 0x5d) {
            i++;
            scalar = arr;
          } else {
            stack.push({ kind: "array", value: arr });
            continue;
          }
        } else {
          const obj = createObject();
          if (peek() === 0x7d) {
            i++;
            scalar = obj;
          } else {
            stack.push({ kind: "object", value: obj, key: parseKey() });
            continue;
          }
        }
      } else {
        scalar = parseScalar(c);
      }
      // Attach the finished value and close containers as far as possible.
      let value: JsonValue = scalar as JsonValue;
      for (;;) {
        const top = stack[stack.length - 1];
        if (!top) {
          result = value;
          haveResult = true;
          break;
        }
        if (top.kind === "array") top.value.push(value);
        else top.value[top.key] = value;
        skipSpace();
        const d = peek();
        if (top.kind === "array") {
          if (d === 0x2c) {
            i++;
            break;
          }
          if (d === 0x5d) {
            i++;
            stack.pop();
            value = top.value;
            continue;
          }
          fail(d, "after array element");
        } else {
          if (d === 0x2c) {
            i++;
            skipSpace();
            top.key = parseKey();
            break;
          }
          if (d === 0x7d) {
            i++;
            stack.pop();
            value = top.value;
            continue;
          }
          fail(d, "after object key:value pair");
        }
      }
      if (haveResult) return result;
    }
  }

  // A member name and its colon; the reader stands on the opening quote (after whitespace).
  function parseKey(): string {
    const q = peek();
    if (q !== 0x22) fail(q, "looking for beginning of object key string");
    const key = parseString();
    skipSpace();
    const colon = peek();
    if (colon !== 0x3a) fail(colon, "after object key");
    i++;
    return key;
  }

  function parseScalar(c: number): JsonValue {
    if (c === 0x22) return parseString();
    if (c === 0x2d || isDigit(c)) return parseNumber();
    if (c === 0x74) return parseLiteral("true", true);
    if (c === 0x66) return parseLiteral("false", false);
    if (c === 0x6e) return parseLiteral("null", null);
    fail(c, "looking for beginning of value");
  }

  function parseLiteral(word: string, value: JsonValue): JsonValue {
    for (let k = 0; k < word.length; k++) {
      const c = peek();
      if (c !== word.charCodeAt(k)) fail(c, `in literal ${word} (expecting ${quoteChar(word.charCodeAt(k))})`);
      i++;
    }
    return value;
  }

  function parseNumber(): GoNumber {
    const start = i;
    if (buf[i] === 0x2d) {
      i++;
      const c = peek();
      if (!isDigit(c)) fail(c, "in numeric literal");
    }
    if (buf[i] === 0x30) i++;
    else while (i < n && isDigit(buf[i])) i++;
    if (i < n && buf[i] === 0x2e) {
      i++;
      const c = peek();
      if (!isDigit(c)) fail(c, "after decimal point in numeric literal");
      while (i < n && isDigit(buf[i])) i++;
    }
    if (i < n && (buf[i] === 0x65 || buf[i] === 0x45)) {
      i++;
      let c = peek();
      if (c === 0x2b || c === 0x2d) {
        i++;
        c = peek();
      }
      if (!isDigit(c)) fail(c, "in exponent of numeric literal");
      while (i < n && isDigit(buf[i])) i++;
    }
    // A number at the very end of the input is complete only when nothing can follow; Go's Decoder reads
    // a top-level number at EOF fine, and inside a container the missing closer reports EOF anyway.
    return new GoNumber(buf.toString("latin1", start, i));
  }

  function parseString(): string {
    i++; // opening quote
    let out = "";
    let chunkStart = i;
    for (;;) {
      const c = peek();
      if (c === 0x22) {
        out += buf.toString("utf8", chunkStart, i);
        i++;
        return out;
      }
      if (c < 0x20) fail(c, "in string literal");
      if (c !== 0x5c) {
        i++;
        continue;
      }
      out += buf.toString("utf8", chunkStart, i);
      i++;
      const e = peek();
      const simple: Record<number, string> = { 0x22: '"', 0x5c: "\\", 0x2f: "/", 0x62: "\b", 0x66: "\f", 0x6e: "\n", 0x72: "\r", 0x74: "\t" };
      if (simple[e] !== undefined) {
        out += simple[e];
        i++;
      } else if (e === 0x75) {
        i++;
        let code = readHex4();
        if (code >= 0xd800 && code < 0xdc00) {
          // A high surrogate needs its low half; Go substitutes U+FFFD for an unpaired one.
          if (i + 1 < n && buf[i] === 0x5c && buf[i + 1] === 0x75) {
            const save = i;
            i += 2;
            const low = readHex4();
            if (low >= 0xdc00 && low < 0xe000) {
              out += String.fromCharCode(code, low);
              chunkStart = i;
              continue;
            }
            i = save;
          }
          code = 0xfffd;
        } else if (code >= 0xdc00 && code < 0xe000) code = 0xfffd;
        out += String.fromCharCode(code);
      } else fail(e, "in string escape code");
      chunkStart = i;
    }
  }

  function readHex4(): number {
    let v = 0;
    for (let k = 0; k < 4; k++) {
      const c = peek();
      const d = c >= 0x30 && c <= 0x39 ? c - 0x30 : c >= 0x61 && c <= 0x66 ? c - 0x57 : c >= 0x41 && c <= 0x46 ? c - 0x37 : -1;
      if (d < 0) fail(c, "in \\u hexadecimal character escape");
      v = v * 16 + d;
      i++;
    }
    return v;
  }
}

export function isJsonObject(v: unknown): v is JsonObject {
  return typeof v === "object" && v !== null && !Array.isArray(v) && !(v instanceof GoNumber);
}

/** Go's name for the JSON kind of a value, as used in "cannot unmarshal X into ...". */
export function jsonKind(v: JsonValue): string {
  if (v === null) return "null";
  if (typeof v === "boolean") return "bool";
  if (typeof v === "string") return "string";
  if (v instanceof GoNumber) return "number";
  if (Array.isArray(v)) return "array";
  return "object";
}

/** Go's %T of a decoded value (interface{} holding json.Number, string, bool, map, slice). */
export function goTypeName(v: JsonValue | undefined): string {
  if (v === null || v === undefined) return "<nil>";
  if (typeof v === "boolean") return "bool";
  if (typeof v === "string") return "string";
  if (v instanceof GoNumber) return "json.Number";
  if (Array.isArray(v)) return "[]interface {}";
  return "map[string]interface {}";
}

/** Go's %v of a decoded value, enough for the validation messages that print it. */
export function goValueText(v: JsonValue | undefined): string {
  if (v === null || v === undefined) return "<nil>";
  if (typeof v === "boolean" || typeof v === "string") return String(v);
  if (v instanceof GoNumber) return v.text;
  if (Array.isArray(v)) return `[${v.map(goValueText).join(" ")}]`;
  const keys = Object.keys(v).sort();
  return `map[${keys.map((k) => `${k}:${goValueText(v[k])}`).join(" ")}]`;
}

/** Converts decoded JSON to plain JS values (numbers as numbers, ordinary objects). */
export function toPlain(v: JsonValue): unknown {
  if (v instanceof GoNumber) return v.toNumber();
  if (Array.isArray(v)) return v.map(toPlain);
  if (isJsonObject(v)) {
    const out: Record<string, unknown> = {};
    for (const k of Object.keys(v)) defineKey(out, k, toPlain(v[k]));
    return out;
  }
  return v;
}

/** Sets a key even when it is "__proto__", without touching the prototype. */
export function defineKey(target: Record<string, unknown>, key: string, value: unknown): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}
