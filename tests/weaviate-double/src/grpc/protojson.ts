// Reading request bodies as the server's protobuf JSON reader does: unknown members ignored, 64-bit and
// other integers also as strings, both the lowerCamelCase and the proto field names, and its error texts
// with the line and column of the offending token.

import { RpcError } from "./errors.js";

type Pos = { line: number; col: number };
type Shape =
  | { t: "obj"; members: Array<[string, Node]> }
  | { t: "arr"; items: Node[] }
  | { t: "str"; v: string }
  | { t: "num" }
  | { t: "bool"; v: boolean }
  | { t: "null" };
/** Where a value sits in the body; its text and line/column are worked out only for a message. */
interface Source {
  text: string;
  position(at: number): Pos;
}
type Node = { src: Source; at: number; end: number } & Shape;

const rawOf = (node: Node) => node.src.text.slice(node.at, node.end);

export type Scalar = "string" | "bool" | "int32" | "uint32" | "int64" | "uint64" | "float" | "double" | "bytes" | "struct";
export type FieldType = Scalar | { enum: readonly string[] } | { msg: () => MessageLayout };
export interface FieldLayout {
  type: FieldType;
  list?: boolean;
  /** A map<string, type> field. */
  map?: boolean;
}
// A message's members by their JSON name: what the reader takes and how it types each one.
export type MessageLayout = Record<string, FieldLayout>;

const syntax = (pos: Pos, detail: string): never => {
  throw new RpcError("unknown", `proto: syntax error (line ${pos.line}:${pos.col}): ${detail}`);
};
const invalid = (node: Node, detail: string): never => {
  const pos = node.src.position(node.at);
  throw new RpcError("unknown", `proto: (line ${pos.line}:${pos.col}): ${detail}`);
};

/**
 * Nesting deeper than this is refused with the server's text. The server allows 10,000 levels of messages;
 * the double's recursive reading and filter evaluation stop well before the stack does.
 */
const MAX_DEPTH = 1000;

function parse(text: string): Node {
  let i = 0;
  let depth = 0;
  const lineStarts = [0];
  for (let k = text.indexOf("\n"); k >= 0; k = text.indexOf("\n", k + 1)) lineStarts.push(k + 1);
  const position = (at: number): Pos => {
    let lo = 0;
    let hi = lineStarts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (lineStarts[mid] <= at) lo = mid;
      else hi = mid - 1;
    }
    return { line: lo + 1, col: at - lineStarts[lo] + 1 };
  };
  const src: Source = { text, position };
  const skip = () => {
    while (i < text.length && " \t\r\n".includes(text[i])) i++;
  };
  // Sticky patterns read at the current offset without copying the rest of the text.
  const WORD = /[^\s,:[\]{}"]*/y;
  const NUMBER = /^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?$/;
  const STRING = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/y;
  const word = () => {
    WORD.lastIndex = i;
    return WORD.exec(text)![0] || text[i];
  };
  const str = (): string => {
    STRING.lastIndex = i;
    const m = STRING.exec(text);
    if (!m) syntax(position(i), text.indexOf('"', i + 1) < 0 ? "unexpected EOF" : `invalid value ${word()}`);
    i += m![0].length;
    return JSON.parse(m![0]) as string;
  };
  /** The members of an object or the items of an array, from its opening to its closing character. */
  const sequence = <T>(close: string, item: () => T): T[] => {
    i++;
    const out: T[] = [];
    skip();
    if (text[i] === close) {
      i++;
      return out;
    }
    for (;;) {
      out.push(item());
      skip();
      if (text[i] === ",") i++;
      else if (text[i] === close) {
        i++;
        return out;
      } else return syntax(position(i), i >= text.length ? "unexpected EOF" : `unexpected token ${word()}`);
    }
  };
  const member = (): [string, Node] => {
    skip();
    if (text[i] !== '"') syntax(position(i), i >= text.length ? "unexpected EOF" : `invalid value ${word()}`);
    const key = str();
    skip();
    if (text[i] !== ":") syntax(position(i), i >= text.length ? "unexpected EOF" : `unexpected token ${word()}`);
    i++;
    return [key, value()];
  };
  const node = (shape: Shape, start: number): Node => Object.assign(shape, { src, at: start, end: i });
  const value = (): Node => {
    skip();
    const start = i;
    if (i >= text.length) return syntax(position(i), "unexpected EOF");
    const c = text[i];
    if (c === "{" || c === "[") {
      if (depth >= MAX_DEPTH) throw new RpcError("unknown", "proto: exceeded max recursion depth");
      depth++;
      const shape: Shape = c === "{" ? { t: "obj", members: sequence("}", member) } : { t: "arr", items: sequence("]", value) };
      depth--;
      return node(shape, start);
    }
    if (c === '"') return node({ t: "str", v: str() }, start);
    const w = word();
    i += w.length;
    if (w === "true" || w === "false") return node({ t: "bool", v: w === "true" }, start);
    if (w === "null") return node({ t: "null" }, start);
    if (NUMBER.test(w)) return node({ t: "num" }, start);
    return syntax(position(start), `invalid value ${w}`);
  };
  const root = value();
  skip();
  if (i < text.length) syntax(position(i), `unexpected token ${word()}`);
  return root;
}

const camel = (name: string) => name.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase());

const RANGES: Partial<Record<Scalar, [bigint, bigint]>> = {
  int32: [-(2n ** 31n), 2n ** 31n - 1n],
  uint32: [0n, 2n ** 32n - 1n],
  int64: [-(2n ** 63n), 2n ** 63n - 1n],
  uint64: [0n, 2n ** 64n - 1n],
};

function integer(node: Node, kind: Scalar, name: string): number {
  const text = node.t === "str" ? node.v : node.t === "num" ? rawOf(node) : null;
  const n = text !== null && text.trim() === text && text !== "" ? Number(text) : NaN;
  const [lo, hi] = RANGES[kind]!;
  if (!Number.isInteger(n) || BigInt(n) < lo || BigInt(n) > hi) invalid(node, `invalid value for ${kind} field ${name}: ${rawOf(node)}`);
  return n;
}

function plain(node: Node): unknown {
  switch (node.t) {
    case "obj":
      return Object.fromEntries(node.members.map(([k, v]) => [k, plain(v)]));
    case "arr":
      return node.items.map(plain);
    case "num":
      return Number(rawOf(node));
    case "null":
      return null;
    default:
      return node.v;
  }
}

function scalar(node: Node, type: FieldType, name: string): unknown {
  if (typeof type === "object" && "msg" in type) return message(node, type.msg());
  if (typeof type === "object") {
    if (node.t === "str" && type.enum.includes(node.v)) return node.v;
    if (node.t === "num" && Number.isInteger(Number(rawOf(node))) && type.enum[Number(rawOf(node))]) return type.enum[Number(rawOf(node))];
    return invalid(node, `invalid value for enum field ${name}: ${rawOf(node)}`);
  }
  switch (type) {
    case "string":
      return node.t === "str" ? node.v : invalid(node, `invalid value for string field ${name}: ${rawOf(node)}`);
    case "bool":
      return node.t === "bool" ? node.v : invalid(node, `invalid value for bool field ${name}: ${rawOf(node)}`);
    case "float":
    case "double": {
      const n = node.t === "num" ? Number(rawOf(node)) : node.t === "str" ? Number(node.v) : NaN;
      if (Number.isNaN(n) && !(node.t === "str" && node.v === "NaN")) invalid(node, `invalid value for ${type} field ${name}: ${rawOf(node)}`);
      return type === "float" ? Math.fround(n) : n;
    }
    case "bytes": {
      if (node.t !== "str" || !/^[A-Za-z0-9+/\-_]*={0,2}$/.test(node.v)) return invalid(node, `invalid value for bytes field ${name}: ${rawOf(node)}`);
      return Buffer.from(node.v.replace(/-/g, "+").replace(/_/g, "/"), "base64");
    }
    case "struct":
      return plain(node);
    default:
      return integer(node, type, name);
  }
}

function message(node: Node, layout: MessageLayout): Record<string, unknown> {
  if (node.t !== "obj") return invalid(node, `unexpected token ${rawOf(node)}`);
  const out: Record<string, unknown> = {};
  for (const [key, v] of node.members) {
    const name = camel(key);
    const field = Object.prototype.hasOwnProperty.call(layout, name) ? layout[name] : undefined;
    if (!field || v.t === "null") continue;
    if (field.map) {
      if (v.t !== "obj") invalid(v, `unexpected token ${rawOf(v)}`);
      out[name] = Object.fromEntries((v as Node & { t: "obj" }).members.map(([k, item]) => [k, scalar(item, field.type, name)]));
    } else if (field.list) {
      if (v.t !== "arr") invalid(v, `unexpected token ${rawOf(v)}`);
      out[name] = (v as Node & { t: "arr" }).items.map((item) => scalar(item, field.type, name));
    } else out[name] = scalar(v, field.type, name);
  }
  return out;
}

/** Decodes a request body into the message's members (absent members stay undefined). */
export function decodeMessage<T>(body: Buffer | null, layout: MessageLayout): T {
  const text = body ? body.toString("utf8") : "";
  if (!text.trim()) return {} as T;
  return message(parse(text), layout) as T;
}
