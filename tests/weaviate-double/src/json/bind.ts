// Binds decoded JSON to a described Go type: the same "cannot unmarshal" errors as encoding/json, field
// names matched case-insensitively, unknown fields dropped, and a canonical plain value as the result.

import { GoNumber, JsonValue, isJsonObject, jsonKind } from "./decode.js";

export type TypeSpec =
  | { k: "string"; go?: string }
  | { k: "int"; go: string }
  | { k: "float"; go: "float32" | "float64" }
  | { k: "bool" }
  | { k: "any" }
  | { k: "slice"; elem: TypeSpec; go: string }
  | { k: "map"; elem: TypeSpec; go: string }
  | { k: "struct"; name: string; go: string; fields: Record<string, TypeSpec>; owners?: Record<string, string> };

export const T = {
  string: (go?: string): TypeSpec => ({ k: "string", go }),
  int64: { k: "int", go: "int64" } as TypeSpec,
  float32: { k: "float", go: "float32" } as TypeSpec,
  float64: { k: "float", go: "float64" } as TypeSpec,
  bool: { k: "bool" } as TypeSpec,
  any: { k: "any" } as TypeSpec,
  slice: (elem: TypeSpec, go: string): TypeSpec => ({ k: "slice", elem, go }),
  map: (elem: TypeSpec, go: string): TypeSpec => ({ k: "map", elem, go }),
  struct: (name: string, fields: Record<string, TypeSpec>, pkg = "models", owners?: Record<string, string>): TypeSpec => ({
    k: "struct",
    name,
    go: `${pkg}.${name}`,
    fields,
    owners,
  }),
};

function goTypeOf(shape: TypeSpec): string {
  switch (shape.k) {
    case "string":
      return shape.go ?? "string";
    case "int":
      return shape.go;
    case "float":
      return shape.go;
    case "bool":
      return "bool";
    case "any":
      return "interface {}";
    default:
      return shape.go;
  }
}

interface Ctx {
  struct: string | null;
  path: string[];
}

class BindError {
  constructor(readonly message: string) {}
}

function typeError(ctx: Ctx, what: string, shape: TypeSpec): never {
  const type = goTypeOf(shape);
  if (ctx.struct === null) throw new BindError(`json: cannot unmarshal ${what} into Go value of type ${type}`);
  throw new BindError(`json: cannot unmarshal ${what} into Go struct field ${ctx.struct}.${ctx.path.join(".")} of type ${type}`);
}

export type BindResult = { ok: true; value: unknown } | { ok: false; message: string };

/**
 * Binds `value` to `shape`. Strings, booleans and numbers become JS values (int64 fields as numbers,
 * `any` fields keep GoNumber so that integer literals stay exact); null leaves a field out.
 */
export function bind(value: JsonValue, shape: TypeSpec): BindResult {
  try {
    return { ok: true, value: bindValue(value, shape, { struct: null, path: [] }) };
  } catch (e) {
    if (e instanceof BindError) return { ok: false, message: e.message };
    throw e;
  }
}

function bindValue(value: JsonValue, shape: TypeSpec, ctx: Ctx): unknown {
  if (value === null) return undefined;
  switch (shape.k) {
    case "any":
      return value;
    case "string":
      if (typeof value !== "string") typeError(ctx, jsonKind(value), shape);
      return value;
    case "bool":
      if (typeof value !== "boolean") typeError(ctx, jsonKind(value), shape);
      return value;
    case "int": {
      if (!(value instanceof GoNumber)) typeError(ctx, jsonKind(value), shape);
      const n = (value as GoNumber).toInt();
      if (n === undefined) typeError(ctx, `number ${(value as GoNumber).text}`, shape);
      return n;
    }
    case "float": {
      if (!(value instanceof GoNumber)) typeError(ctx, jsonKind(value), shape);
      const x = (value as GoNumber).toNumber();
      if (!Number.isFinite(x) || (shape.go === "float32" && !Number.isFinite(Math.fround(x)))) {
        typeError(ctx, `number ${(value as GoNumber).text}`, shape);
      }
      return shape.go === "float32" ? Math.fround(x) : x;
    }
    case "slice": {
      if (!Array.isArray(value)) typeError(ctx, jsonKind(value), shape);
      return (value as JsonValue[]).map((item) => {
        const bound = bindValue(item, shape.elem, ctx);
        return bound === undefined ? null : bound;
      });
    }
    case "map": {
      if (!isJsonObject(value)) typeError(ctx, jsonKind(value), shape);
      const out: Record<string, unknown> = Object.create(null);
      for (const key of Object.keys(value)) {
        const bound = bindValue((value as Record<string, JsonValue>)[key], shape.elem, {
          struct: ctx.struct,
          path: [...ctx.path, key],
        });
        out[key] = bound === undefined ? null : bound;
      }
      return out;
    }
    case "struct": {
      if (!isJsonObject(value)) typeError(ctx, jsonKind(value), shape);
      const out: Record<string, unknown> = {};
      const names = Object.keys(shape.fields);
      for (const key of Object.keys(value)) {
        const field = names.includes(key) ? key : names.find((f) => f.toLowerCase() === key.toLowerCase());
        if (!field) continue;
        const bound = bindValue((value as Record<string, JsonValue>)[key], shape.fields[field], {
          // A field of an embedded struct is named by that struct, as encoding/json does.
          struct: shape.owners?.[field] ?? shape.name,
          path: [...ctx.path, field],
        });
        if (bound === undefined) delete out[field];
        else out[field] = bound;
      }
      return out;
    }
  }
}
