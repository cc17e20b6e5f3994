// Writes JSON the way Weaviate's Go server does: object keys sorted (generated models and maps both come
// out alphabetically), float32 values in their short form, a trailing newline, no HTML escaping.

import { GoNumber } from "./decode.js";

/** A float32 value (vectors, distances): written with the fewest digits that read back as the same float32. */
export class F32 {
  readonly value: number;
  constructor(value: number) {
    this.value = Math.fround(value);
  }
}

const ORDERED = Symbol("ordered");

/** Marks an object whose keys must be written in insertion order (a few composed Go models). */
export function ordered<T extends object>(obj: T): T {
  Object.defineProperty(obj, ORDERED, { value: true, enumerable: false });
  return obj;
}

/** Shortest decimal digits of a float32, formatted like Go's strconv 'f'/'e' choice in encoding/json. */
export function formatF32(value: number): string {
  const v = Math.fround(value);
  if (!Number.isFinite(v)) return "null";
  if (v === 0) return Object.is(v, -0) ? "-0" : "0";
  let text = "";
  for (let p = 1; p <= 9; p++) {
    const candidate = Number(v.toPrecision(p));
    if (Math.fround(candidate) === v) {
      text = String(candidate);
      break;
    }
  }
  const abs = Math.abs(v);
  if (abs < 1e-6 || abs >= 1e21) {
    return Number(text).toExponential();
  }
  if (/e/.test(text)) return expandExponent(text);
  return text;
}

/** Go's %v of a float32: shortest digits, exponent form outside [1e-4, 1e21). */
export function formatGoFloat32(x: number): string {
  const v = Math.fround(x);
  if (v === 0) return "0";
  let digits = "";
  for (let p = 1; p <= 9; p++) {
    const candidate = Number(v.toPrecision(p));
    if (Math.fround(candidate) === v) {
      digits = candidate.toExponential();
      break;
    }
  }
  const [mant, expText] = digits.split("e");
  const exp = Number(expText);
  if (exp < -4 || exp >= 21) return `${mant}e${exp < 0 ? "-" : "+"}${String(Math.abs(exp)).padStart(2, "0")}`;
  return String(Number(digits));
}

function expandExponent(text: string): string {
  // toPrecision/String may give "1e-7"-like forms inside Go's plain range; spell them out.
  const n = Number(text);
  const [mant, expStr] = n.toExponential().split("e");
  const exp = Number(expStr);
  const digits = mant.replace("-", "").replace(".", "");
  const sign = n < 0 ? "-" : "";
  if (exp < 0) return `${sign}0.${"0".repeat(-exp - 1)}${digits}`;
  if (digits.length <= exp + 1) return sign + digits + "0".repeat(exp + 1 - digits.length);
  return `${sign}${digits.slice(0, exp + 1)}.${digits.slice(exp + 1)}`;
}

/** Float64 in Go's encoding/json form. */
function formatF64(v: number): string {
  if (!Number.isFinite(v)) return "null";
  const abs = Math.abs(v);
  if (abs !== 0 && (abs < 1e-6 || abs >= 1e21)) {
    return v.toExponential();
  }
  if (Object.is(v, -0)) return "-0";
  const s = String(v);
  return /e/.test(s) ? expandExponent(s) : s;
}

function encodeString(s: string): string {
  let out = '"';
  for (let k = 0; k < s.length; k++) {
    const c = s.charCodeAt(k);
    if (c === 0x22) out += '\\"';
    else if (c === 0x5c) out += "\\\\";
    else if (c < 0x20) {
      if (c === 0x0a) out += "\\n";
      else if (c === 0x0d) out += "\\r";
      else if (c === 0x09) out += "\\t";
      else if (c === 0x08) out += "\\b";
      else if (c === 0x0c) out += "\\f";
      else out += "\\u00" + c.toString(16).padStart(2, "0");
    } else if (c === 0x2028 || c === 0x2029) out += "\\u" + c.toString(16);
    else if (c >= 0xd800 && c < 0xdc00) {
      const d = s.charCodeAt(k + 1);
      if (d >= 0xdc00 && d < 0xe000) {
        out += s[k] + s[k + 1];
        k++;
      } else out += "\ufffd";
    } else if (c >= 0xdc00 && c < 0xe000) out += "\ufffd";
    else out += s[k];
  }
  return out + '"';
}

function encodeValue(v: unknown, parts: string[]): void {
  if (v === null || v === undefined) {
    parts.push("null");
    return;
  }
  switch (typeof v) {
    case "boolean":
      parts.push(v ? "true" : "false");
      return;
    case "number":
      parts.push(formatF64(v));
      return;
    case "string":
      parts.push(encodeString(v));
      return;
    case "object":
      break;
    default:
      parts.push("null");
      return;
  }
  if (v instanceof GoNumber) {
    parts.push(v.text);
    return;
  }
  if (v instanceof F32) {
    parts.push(formatF32(v.value));
    return;
  }
  if (Array.isArray(v)) {
    parts.push("[");
    v.forEach((item, idx) => {
      if (idx) parts.push(",");
      encodeValue(item, parts);
    });
    parts.push("]");
    return;
  }
  const obj = v as Record<string | symbol, unknown>;
  let keys = Object.keys(obj).filter((k) => obj[k] !== undefined);
  if (!obj[ORDERED]) keys = keys.sort();
  parts.push("{");
  keys.forEach((k, idx) => {
    if (idx) parts.push(",");
    parts.push(encodeString(k), ":");
    encodeValue(obj[k], parts);
  });
  parts.push("}");
}

/** Compact JSON without the trailing newline (for embedding). Keys whose value is undefined are left out. */
export function toGoJson(value: unknown): string {
  const parts: string[] = [];
  encodeValue(value, parts);
  return parts.join("");
}

/** A response body as Go's JSON producer writes it: compact, with a trailing newline. */
export function goJsonBody(value: unknown): string {
  return toGoJson(value) + "\n";
}
