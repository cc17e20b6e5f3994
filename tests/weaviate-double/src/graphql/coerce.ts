// Argument values as the executor reads them: literals and variables coerced to their declared types.

import { TypeRef, Value } from "./ast.js";
import { own, setOwn } from "../own.js";
import { GType, GraphQLSchema, SCALARS } from "./types.js";

export type Vars = Record<string, unknown>;

export function coerceLiteral(value: Value, type: GType, vars: Vars): unknown {
  if (value.kind === "Variable") return vars[value.name] ?? null;
  if (value.kind === "Null") return null;
  if (type.kind === "nonnull") return coerceLiteral(value, type.of, vars);
  if (type.kind === "list") {
    if (value.kind === "List") return value.values.map((v) => coerceLiteral(v, type.of, vars));
    return [coerceLiteral(value, type.of, vars)];
  }
  if (type.kind === "scalar" && type.orList && value.kind === "List") {
    return value.values.map((v) => coerceLiteral(v, type, vars));
  }
  if (type.kind === "input") {
    if (value.kind !== "Object") return null;
    const fields = type.fields();
    const out: Record<string, unknown> = Object.create(null);
    for (const f of value.fields) {
      const def = own(fields, f.name);
      if (def) setOwn(out, f.name, coerceLiteral(f.value, def.type, vars));
    }
    return out;
  }
  switch (value.kind) {
    case "Int":
    case "Float":
      return Number(value.value);
    case "String":
      return value.value;
    case "Boolean":
      return value.value;
    case "Enum":
      return value.value;
    default:
      return null;
  }
}

/** Coerces a JSON variable value to a GraphQL input type; returns undefined when it does not fit. */
export function coerceVariable(value: unknown, type: GType): unknown {
  if (value === null || value === undefined) return type.kind === "nonnull" ? undefined : null;
  if (type.kind === "nonnull") return coerceVariable(value, type.of);
  if (type.kind === "list") {
    const items = Array.isArray(value) ? value : [value];
    const out = items.map((v) => coerceVariable(v, type.of));
    return out.some((v) => v === undefined) ? undefined : out;
  }
  if (type.kind === "input") {
    if (typeof value !== "object" || Array.isArray(value)) return undefined;
    const fields = type.fields();
    const out: Record<string, unknown> = Object.create(null);
    for (const [k, v] of Object.entries(value as object)) {
      const def = own(fields, k);
      if (!def) return undefined;
      const c = coerceVariable(v, def.type);
      if (c === undefined) return undefined;
      setOwn(out, k, c);
    }
    return out;
  }
  if (type.kind === "enum") return typeof value === "string" && type.values.includes(value) ? value : undefined;
  if (type.kind !== "scalar") return undefined;
  switch (type.name) {
    case "Int":
      return typeof value === "number" && Number.isInteger(value) && Math.abs(value) <= 2147483647 ? value : undefined;
    case "Float":
      return typeof value === "number" ? value : undefined;
    case "Boolean":
      return typeof value === "boolean" ? value : undefined;
    case "ID":
      return typeof value === "string" || typeof value === "number" ? String(value) : undefined;
    default:
      return typeof value === "string" ? value : undefined;
  }
}

export function typeFromRef(ref: TypeRef, schema: GraphQLSchema): GType | undefined {
  if (ref.kind === "NonNull") {
    const inner = typeFromRef(ref.of, schema);
    return inner && { kind: "nonnull", of: inner };
  }
  if (ref.kind === "List") {
    const inner = typeFromRef(ref.of, schema);
    return inner && { kind: "list", of: inner };
  }
  return own(SCALARS, ref.name);
}

