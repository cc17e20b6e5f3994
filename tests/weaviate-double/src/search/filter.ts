// `where` filters: validation against the class and evaluation on stored objects.

import { ClassDef, PropertyDef, isReferenceType } from "../db/schema.js";
import { Database, StoredObject } from "../db/store.js";
import { dateMillis, parseBeacon, parseDate } from "../db/values.js";
import { own } from "../own.js";
import { NULL_STATE_MESSAGE, SearchError } from "./errors.js";
import { tokenize } from "./tokenize.js";

/** The REST form, or GraphQL's, whose value members also take a list (for Contains…). */
export interface WhereInput {
  operator?: string;
  path?: string[];
  operands?: WhereInput[];
  valueInt?: number | number[];
  valueNumber?: number | number[];
  valueBoolean?: boolean | boolean[];
  valueString?: string | string[];
  valueText?: string | string[];
  valueDate?: string | string[];
  valueIntArray?: number[];
  valueNumberArray?: number[];
  valueBooleanArray?: boolean[];
  valueStringArray?: string[];
  valueTextArray?: string[];
  valueDateArray?: string[];
  valueGeoRange?: { geoCoordinates?: { latitude?: number; longitude?: number }; distance?: { max?: number } };
}

export type Predicate = (obj: StoredObject) => boolean;

const VALUE_KEYS = [
  "valueInt", "valueNumber", "valueBoolean", "valueString", "valueText", "valueDate",
  "valueIntArray", "valueNumberArray", "valueBooleanArray", "valueStringArray", "valueTextArray", "valueDateArray", "valueGeoRange",
] as const;
type ValueKey = (typeof VALUE_KEYS)[number];

const fail = (m: string): never => {
  throw new SearchError(`invalid 'where' filter: ${m}`);
};

/** The value key a property type takes (what Weaviate suggests in its type-mismatch message). */
function expectedValueKey(type: string): ValueKey {
  const base = type.replace(/\[\]$/, "");
  switch (base) {
    case "int":
      return "valueInt";
    case "number":
      return "valueNumber";
    case "boolean":
      return "valueBoolean";
    case "date":
      return "valueDate";
    case "geoCoordinates":
      return "valueGeoRange";
    default:
      return "valueText";
  }
}

function compatible(type: string, key: ValueKey): boolean {
  const base = type.replace(/\[\]$/, "");
  const k = key.replace(/Array$/, "") as ValueKey;
  if (base === "text" || base === "uuid" || base === "blob") return k === "valueText" || k === "valueString";
  if (base === "int") return k === "valueInt";
  if (base === "number") return k === "valueNumber";
  if (base === "boolean") return k === "valueBoolean";
  if (base === "date") return k === "valueDate";
  if (base === "geoCoordinates") return k === "valueGeoRange";
  return k === "valueText" || k === "valueString";
}

function likeRegex(pattern: string): RegExp {
  const body = pattern.replace(/[.+^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*").replace(/\?/g, ".");
  return new RegExp(`^${body}$`, "s");
}

function haversineMeters(lat1: number, lon1: number, lat2: number, lon2: number): number {
  const r = 6371000;
  const rad = (d: number) => (d * Math.PI) / 180;
  const dLat = rad(lat2 - lat1);
  const dLon = rad(lon2 - lon1);
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(rad(lat1)) * Math.cos(rad(lat2)) * Math.sin(dLon / 2) ** 2;
  return 2 * r * Math.asin(Math.min(1, Math.sqrt(a)));
}

function compare(op: string, a: number | string, b: number | string): boolean {
  switch (op) {
    case "Equal":
      return a === b;
    case "NotEqual":
      return a !== b;
    case "GreaterThan":
      return a > b;
    case "GreaterThanEqual":
      return a >= b;
    case "LessThan":
      return a < b;
    case "LessThanEqual":
      return a <= b;
  }
  return false;
}

/** Compiles a where filter for objects of `def`; throws SearchError for an invalid one. */
export function compileFilter(db: Database, def: ClassDef, where: WhereInput, tenant: string): Predicate {
  const op = where.operator;
  if (!op) fail("operator is required");
  if (op === "And" || op === "Or" || op === "Not") {
    const parts = (where.operands ?? []).map((w) => compileFilter(db, def, w, tenant));
    if (!parts.length) fail(`operator '${op}' requires operands`);
    if (op === "And") return (o) => parts.every((p) => p(o));
    if (op === "Or") return (o) => parts.some((p) => p(o));
    return (o) => !parts.some((p) => p(o));
  }
  const path = where.path ?? [];
  if (!path.length) fail("path must be set");
  const keys = VALUE_KEYS.filter((k) => where[k] !== undefined && where[k] !== null);
  if (keys.length === 0) fail(`got operator '${op}', but no value`);
  if (keys.length > 1) fail(`found more than one value type: ${keys.join(", ")}`);
  const key = keys[0];
  const value = where[key] as unknown;
  return leaf(db, def, path, op!, key, value, tenant);
}

function leaf(db: Database, def: ClassDef, path: string[], op: string, key: ValueKey, value: unknown, tenant: string): Predicate {
  const [head, ...rest] = path;
  if (head === "id" || head === "_id") {
    if (key !== "valueText" && key !== "valueString" && !(op.startsWith("Contains") && key.endsWith("Array"))) {
      fail(`data type filter cannot use "${key}" on type "uuid", use "valueText" instead`);
    }
    return scalarMatcher(op, [value].flat().map((id) => String(id).toLowerCase()), (o) => [o.id], key, Array.isArray(value));
  }
  if (head === "_creationTimeUnix" || head === "_lastUpdateTimeUnix") {
    const want = Number(key === "valueDate" ? Date.parse(String(value)) : value);
    return (o) => compare(op, head === "_creationTimeUnix" ? o.creationTimeUnix : o.lastUpdateTimeUnix, want);
  }
  const prop = (def.properties ?? []).find((p) => p.name === head);
  if (!prop) {
    fail(`no such prop with name '${head}' found in class '${def.class}' in the schema. Check your schema files for which properties in this class are available`);
  }
  const p = prop as PropertyDef;
  if (isReferenceType(p.dataType)) {
    if (rest.length < 2) fail(`reference property '${head}' needs a path of the form [${head}, <Class>, <property>]`);
    const target = db.get(rest[0]);
    if (!target || !p.dataType.includes(rest[0])) fail(`class '${rest[0]}' is not a target of reference property '${head}'`);
    const inner = leaf(db, target!.def, rest.slice(1), op, key, value, tenant);
    return (o) => {
      const refs = (own(o.properties, head) as Array<{ beacon: string }> | undefined) ?? [];
      return refs.some((r) => {
        const b = parseBeacon(r.beacon);
        if (!b || (b.className && b.className !== target!.def.class)) return false;
        const t = target!.shard(target!.multiTenant ? tenant : "").get(b.id);
        return !!t && inner(t);
      });
    };
  }
  if (rest.length) fail(`property '${head}' is not a reference, the path cannot continue`);
  const type = p.dataType[0];
  if (op === "IsNull") {
    if (key !== "valueBoolean") fail(`operator IsNull requires valueBoolean`);
    if (def.invertedIndexConfig?.indexNullState !== true) throw new SearchError(NULL_STATE_MESSAGE);
    return (o) => (own(o.properties, head) === undefined) === value;
  }
  if (!compatible(type, key)) {
    fail(`data type filter cannot use "${key}" on type "${type}", use "${expectedValueKey(type)}" instead`);
  }
  const values = (o: StoredObject): unknown[] => {
    const v = own(o.properties, head);
    if (v === undefined || v === null) return [];
    return Array.isArray(v) ? v : [v];
  };
  if (type === "geoCoordinates") {
    if (op !== "WithinGeoRange") fail(`operator '${op}' is not supported for geoCoordinates, use WithinGeoRange`);
    const g = value as WhereInput["valueGeoRange"];
    const lat = g?.geoCoordinates?.latitude;
    const lon = g?.geoCoordinates?.longitude;
    const max = g?.distance?.max;
    if (lat === undefined || lon === undefined || max === undefined) fail("valueGeoRange needs geoCoordinates and distance.max");
    return (o) => values(o).some((v) => {
      const c = v as { latitude: number; longitude: number };
      return haversineMeters(lat!, lon!, c.latitude, c.longitude) <= max!;
    });
  }
  const base = type.replace(/\[\]$/, "");
  if (base === "text") return textMatcher(op, p, key, value, values);
  const norm = (x: unknown): number | string =>
    base === "date" ? dateMillis(parseDate(String(x)) ?? String(x)) : base === "boolean" ? (x ? 1 : 0) : (x as number | string);
  return scalarMatcher(op, Array.isArray(value) ? value.map(norm) : [norm(value)], (o) => values(o).map(norm), key, Array.isArray(value));
}

/** `list`: the value is a list (a value*Array member of the REST form, or a list literal in GraphQL). */
function scalarMatcher(op: string, wanted: Array<number | string>, actual: (o: StoredObject) => Array<number | string>, key: string, list: boolean): Predicate {
  switch (op) {
    case "ContainsAny":
      return (o) => actual(o).some((a) => wanted.includes(a));
    case "ContainsAll":
      return (o) => wanted.every((w) => actual(o).includes(w));
    case "ContainsNone":
      return (o) => !actual(o).some((a) => wanted.includes(a));
    case "Equal":
    case "NotEqual":
    case "GreaterThan":
    case "GreaterThanEqual":
    case "LessThan":
    case "LessThanEqual": {
      if (list) fail(`operator '${op}' needs a single value, not a list in ${key}`);
      const w = wanted[0];
      if (op === "NotEqual") return (o) => !actual(o).some((a) => a === w);
      return (o) => actual(o).some((a) => compare(op, a, w));
    }
    case "Like": {
      const re = likeRegex(String(wanted[0]));
      return (o) => actual(o).some((a) => re.test(String(a)));
    }
  }
  return fail(`operator '${op}' is not supported here`);
}

function textMatcher(op: string, prop: PropertyDef, key: string, value: unknown, values: (o: StoredObject) => unknown[]): Predicate {
  const tok = prop.tokenization ?? "word";
  const tokensOf = (o: StoredObject) => new Set(values(o).flatMap((v) => tokenize(String(v), tok)));
  const wantedList = (Array.isArray(value) ? value : [value]).map(String);
  const contains = (o: StoredObject, w: string) => {
    if (tok === "field") return values(o).some((v) => String(v).trim() === w.trim());
    const have = tokensOf(o);
    const need = tokenize(w, tok);
    return need.length > 0 && need.every((t) => have.has(t));
  };
  switch (op) {
    case "Equal":
      if (Array.isArray(value)) fail(`operator '${op}' needs a single value, not a list in ${key}`);
      return (o) => contains(o, wantedList[0]);
    case "NotEqual":
      return (o) => !contains(o, wantedList[0]);
    case "Like": {
      const pattern = tok === "field" || tok === "whitespace" ? wantedList[0] : wantedList[0].toLowerCase();
      const re = likeRegex(pattern);
      return (o) => (tok === "field" ? values(o).map(String) : [...tokensOf(o)]).some((t) => re.test(t));
    }
    case "ContainsAny":
      return (o) => wantedList.some((w) => contains(o, w));
    case "ContainsAll":
      return (o) => wantedList.every((w) => contains(o, w));
    case "ContainsNone":
      return (o) => !wantedList.some((w) => contains(o, w));
    case "GreaterThan":
    case "GreaterThanEqual":
    case "LessThan":
    case "LessThanEqual":
      return (o) => values(o).some((v) => compare(op, String(v), wantedList[0]));
  }
  return fail(`operator '${op}' is not supported for text`);
}
