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
type Node = { pos: Pos; raw: string } & Shape;

export type Scalar = "string" | "bool" | "int32" | "uint32" | "int64" | "uint64" | "float" | "double" | "bytes" | "struct";
export type FieldType = Scalar | { enum: readonly string[] } | { msg: () => MessageSpec };
export interface FieldSpec {
  type: FieldType;
  list?: boolean;
  /** A map<string, type> field. */
  map?: boolean;
}
export type MessageSpec = Record<string, FieldSpec>;

const syntax = (pos: Pos, detail: string): never => {
  throw new RpcError("unknown", `proto: syntax error (line ${pos.line}:${pos.col}): ${detail}`);
};
const invalid = (node: Node, detail: string): never => {
  throw new RpcError("unknown", `proto: (line ${node.pos.line}:${node.pos.col}): ${detail}`);
};

function parse(text: string): Node {
  let i = 0;
  const position = (at: number): Pos => {
    const before = text.slice(0, at);
    const line = before.split("\n").length;
    return { line, col: at - before.lastIndexOf("\n") };
  };
  const skip = () => {
    while (i < text.length && " \t\r\n".includes(text[i])) i++;
  };
  const word = () => /^[^\s,:[\]{}"]*/.exec(text.slice(i))![0] || text[i];
  const str = (): string => {
    const m = /^"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/.exec(text.slice(i));
    if (!m) syntax(position(i), i + 1 >= text.length || !text.slice(i + 1).includes('"') ? "unexpected EOF" : `invalid value ${word()}`);
    i += m![0].length;
    return JSON.parse(m![0]) as string;
  };
  const value = (): Node => {
    skip();
    const start = i;
    const pos = position(i);
    const done = (n: Shape): Node => ({ ...n, pos, raw: text.slice(start, i) });
    if (i >= text.length) return syntax(pos, "unexpected EOF");
    const c = text[i];
    if (c === "{") {
      i++;
      const members: Array<[string, Node]> = [];
      skip();
      if (text[i] === "}") {
        i++;
        return done({ t: "obj", members });
      }
      for (;;) {
        skip();
        if (text[i] !== '"') syntax(position(i), i >= text.length ? "unexpected EOF" : `invalid value ${word()}`);
        const key = str();
        skip();
        if (text[i] !== ":") syntax(position(i), i >= text.length ? "unexpected EOF" : `unexpected token ${word()}`);
        i++;
        members.push([key, value()]);
        skip();
        if (text[i] === ",") {
          i++;
          continue;
        }
        if (text[i] === "}") {
          i++;
          return done({ t: "obj", members });
        }
        return syntax(position(i), i >= text.length ? "unexpected EOF" : `unexpected token ${word()}`);
      }
    }
    if (c === "[") {
      i++;
      const items: Node[] = [];
      skip();
      if (text[i] === "]") {
        i++;
        return done({ t: "arr", items });
      }
      for (;;) {
        items.push(value());
        skip();
        if (text[i] === ",") {
          i++;
          continue;
        }
        if (text[i] === "]") {
          i++;
          return done({ t: "arr", items });
        }
        return syntax(position(i), i >= text.length ? "unexpected EOF" : `unexpected token ${word()}`);
      }
    }
    if (c === '"') return done({ t: "str", v: str() });
    const w = word();
    if (w === "true" || w === "false") {
      i += w.length;
      return done({ t: "bool", v: w === "true" });
    }
    if (w === "null") {
      i += 4;
      return done({ t: "null" });
    }
    if (/^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?$/.test(w)) {
      i += w.length;
      return done({ t: "num" });
    }
    return syntax(pos, `invalid value ${w}`);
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
  const text = node.t === "str" ? node.v : node.t === "num" ? node.raw : null;
  const n = text !== null && text.trim() === text && text !== "" ? Number(text) : NaN;
  const [lo, hi] = RANGES[kind]!;
  if (!Number.isInteger(n) || BigInt(n) < lo || BigInt(n) > hi) invalid(node, `invalid value for ${kind} field ${name}: ${node.raw}`);
  return n;
}

function plain(node: Node): unknown {
  switch (node.t) {
    case "obj":
      return Object.fromEntries(node.members.map(([k, v]) => [k, plain(v)]));
    case "arr":
      return node.items.map(plain);
    case "num":
      return Number(node.raw);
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
    if (node.t === "num" && Number.isInteger(Number(node.raw)) && type.enum[Number(node.raw)]) return type.enum[Number(node.raw)];
    return invalid(node, `invalid value for enum field ${name}: ${node.raw}`);
  }
  switch (type) {
    case "string":
      return node.t === "str" ? node.v : invalid(node, `invalid value for string field ${name}: ${node.raw}`);
    case "bool":
      return node.t === "bool" ? node.v : invalid(node, `invalid value for bool field ${name}: ${node.raw}`);
    case "float":
    case "double": {
      const n = node.t === "num" ? Number(node.raw) : node.t === "str" ? Number(node.v) : NaN;
      if (Number.isNaN(n) && !(node.t === "str" && node.v === "NaN")) invalid(node, `invalid value for ${type} field ${name}: ${node.raw}`);
      return type === "float" ? Math.fround(n) : n;
    }
    case "bytes": {
      if (node.t !== "str" || !/^[A-Za-z0-9+/\-_]*={0,2}$/.test(node.v)) return invalid(node, `invalid value for bytes field ${name}: ${node.raw}`);
      return Buffer.from(node.v.replace(/-/g, "+").replace(/_/g, "/"), "base64");
    }
    case "struct":
      return plain(node);
    default:
      return integer(node, type, name);
  }
}

function message(node: Node, spec: MessageSpec): Record<string, unknown> {
  if (node.t !== "obj") return invalid(node, `unexpected token ${node.raw}`);
  const out: Record<string, unknown> = {};
  for (const [key, v] of node.members) {
    const name = camel(key);
    const field = Object.prototype.hasOwnProperty.call(spec, name) ? spec[name] : undefined;
    if (!field || v.t === "null") continue;
    if (field.map) {
      if (v.t !== "obj") invalid(v, `unexpected token ${v.raw}`);
      out[name] = Object.fromEntries((v as Node & { t: "obj" }).members.map(([k, item]) => [k, scalar(item, field.type, name)]));
    } else if (field.list) {
      if (v.t !== "arr") invalid(v, `unexpected token ${v.raw}`);
      out[name] = (v as Node & { t: "arr" }).items.map((item) => scalar(item, field.type, name));
    } else out[name] = scalar(v, field.type, name);
  }
  return out;
}

/** Decodes a request body into the message's members (absent members stay undefined). */
export function decodeMessage<T>(body: Buffer | null, spec: MessageSpec): T {
  const text = body ? body.toString("utf8") : "";
  if (!text.trim()) return {} as T;
  return message(parse(text), spec) as T;
}
