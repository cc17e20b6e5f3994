// Filters: checked against the class and its indexes, then evaluated on stored objects, the same for
// every road that filters (GraphQL `where`, the REST routes' `where`, batch delete's `match.where`, and
// the gRPC road's `filters` once translated).

import { ClassDef, PropertyDef, isReferenceType } from "../db/schema.js";
import { Database, StoredObject } from "../db/store.js";
import { parseBeacon, parseUuid } from "../db/values.js";
import { own } from "../own.js";
import { NULL_STATE_MESSAGE, SearchError } from "./errors.js";
import { FilterError, Predicate, nested } from "./filterError.js";
import { likeRegex, textMatcher } from "./filterText.js";
import { rfc3339Refusal } from "./goTime.js";
import { classStopwords } from "./tokenize.js";

export type { Predicate } from "./filterError.js";

/**
 * The one form of a filter inside the double (the REST model's, whose value members also take a list as
 * GraphQL's do):
 * - `{ operator: "And" | "Or" | "Not", operands: [filter, …] }`;
 * - `{ operator, path, <one value member> }` with operator `Equal`, `NotEqual`, `GreaterThan`,
 *   `GreaterThanEqual`, `LessThan`, `LessThanEqual`, `Like`, `IsNull` (valueBoolean), `ContainsAny`,
 *   `ContainsAll`, `ContainsNone` or `WithinGeoRange` (valueGeoRange);
 * - `path`: `[property]`; through a reference `[refProperty, TargetClass, property…]`, or
 *   `[refProperty, property]` when the reference has one target class; or `id` / `_id`,
 *   `_creationTimeUnix`, `_lastUpdateTimeUnix`;
 * - values are plain numbers, strings and booleans; `value…` holds one value, or a list for Contains…;
 *   `value…Array` always a list. Dates are RFC 3339 texts.
 * A gRPC `Filters` message maps onto it as OPERATOR_EQUAL → "Equal", `filters` → `operands`,
 * `target.property` → `[property]`, `target.singleTarget {on, target}` → `[on, …target's path]`,
 * `valueTextArray.values` → `valueTextArray`, `valueGeo {latitude, longitude, distance}` → `valueGeoRange`.
 * Compiling throws FilterError; `filterFailure` (filterError.ts) words it for the road.
 */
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

const VALUE_KEYS = [
  "valueInt", "valueNumber", "valueBoolean", "valueString", "valueText", "valueDate",
  "valueIntArray", "valueNumberArray", "valueBooleanArray", "valueStringArray", "valueTextArray", "valueDateArray", "valueGeoRange",
] as const;
type ValueKey = (typeof VALUE_KEYS)[number];

const fail = (m: string): never => {
  throw new FilterError(`invalid 'where' filter: ${m}`, "schema");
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

const TIMESTAMPS_MESSAGE = "timestamps must be indexed to be filterable! add `indexTimestamps: true` to the invertedIndexConfig";

/** Whether the property has an index a filter can use: filterable, searchable text, or range filters. */
function filterable(p: PropertyDef): boolean {
  const base = p.dataType[0].replace(/\[\]$/, "");
  if (p.indexFilterable !== false) return true;
  if (base === "text" && p.indexSearchable !== false) return true;
  return (base === "int" || base === "number" || base === "date") && p.indexRangeFilters === true;
}

/** What Weaviate's null-state index counts as null: no value, an empty text, an empty list. */
function isNull(v: unknown): boolean {
  return v === undefined || v === null || v === "" || (Array.isArray(v) && v.length === 0);
}

/** A date value of a filter: RFC 3339 only, as the shard's searcher parses it. */
function filterDate(x: unknown): number {
  const refusal = rfc3339Refusal(String(x));
  if (refusal) throw new FilterError(`trying parse time as RFC3339 string: ${refusal}`, "shard");
  return Date.parse(String(x));
}

/** Compiles a filter (the form above) for objects of `def`; throws FilterError for one that cannot run. */
export function compileFilter(db: Database, def: ClassDef, where: WhereInput, tenant: string): Predicate {
  const op = where.operator;
  if (!op) fail("operator is required");
  if (op === "And" || op === "Or" || op === "Not") {
    const parts = (where.operands ?? []).map((w, i) => nested(i, () => compileFilter(db, def, w, tenant)));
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
    if (def.invertedIndexConfig?.indexTimestamps !== true) throw new FilterError(TIMESTAMPS_MESSAGE, "shard");
    const at = (o: StoredObject) => (head === "_creationTimeUnix" ? o.creationTimeUnix : o.lastUpdateTimeUnix);
    // The index keeps the milliseconds as text: a date is turned into them, any other text compared as text.
    if (key === "valueDate") return scalarMatcher(op, [value].flat().map(filterDate), (o) => [at(o)], key, Array.isArray(value));
    return scalarMatcher(op, [value].flat().map(String), (o) => [String(at(o))], key, Array.isArray(value));
  }
  const prop = (def.properties ?? []).find((p) => p.name === head);
  if (!prop) {
    fail(`no such prop with name '${head}' found in class '${def.class}' in the schema. Check your schema files for which properties in this class are available`);
  }
  const p = prop as PropertyDef;
  if (isReferenceType(p.dataType)) {
    // [ref, Class, prop…], or [ref, prop…] when the reference has one target.
    const [targetClass, inner] = rest.length >= 2 && p.dataType.includes(rest[0]) ? [rest[0], rest.slice(1)] : p.dataType.length === 1 ? [p.dataType[0], rest] : [rest[0], rest.slice(1)];
    if (!inner.length) fail(`reference property '${head}' needs a path of the form [${head}, <Class>, <property>]`);
    const target = db.get(targetClass);
    if (!target || !p.dataType.includes(targetClass)) fail(`class '${targetClass}' is not a target of reference property '${head}'`);
    const match = leaf(db, target!.def, inner, op, key, value, tenant);
    return (o) => {
      const refs = (own(o.properties, head) as Array<{ beacon: string }> | undefined) ?? [];
      return refs.some((r) => {
        const b = parseBeacon(r.beacon);
        if (!b || (b.className && b.className !== target!.def.class)) return false;
        const t = target!.shard(target!.multiTenant ? tenant : "").get(b.id);
        return !!t && match(t);
      });
    };
  }
  if (rest.length) fail(`property '${head}' is not a reference, the path cannot continue`);
  const type = p.dataType[0];
  if (op === "IsNull") {
    if (key !== "valueBoolean") fail(`operator IsNull requires valueBoolean`);
    if (def.invertedIndexConfig?.indexNullState !== true) throw new SearchError(NULL_STATE_MESSAGE);
    return (o) => isNull(own(o.properties, head)) === value;
  }
  if (!filterable(p)) {
    throw new FilterError(
      `Filtering by property '${head}' requires inverted index. Is \`indexFilterable\` option of property '${head}' enabled? Set it to \`true\` or leave empty`,
      "index",
    );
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
  if (base === "text") return textMatcher(op, p, key, value, values, classStopwords(def.invertedIndexConfig));
  // A uuid is stored in its canonical lower-case form; a filter's uuid is read as a uuid, in any case.
  const wantedOf = (x: unknown): number | string =>
    base === "date" ? filterDate(x) : base === "boolean" ? (x ? 1 : 0) : base === "uuid" ? (parseUuid(String(x)) ?? String(x)) : (x as number | string);
  const stored = (x: unknown): number | string => (base === "date" ? Date.parse(String(x)) : base === "boolean" ? (x ? 1 : 0) : (x as number | string));
  const wanted = Array.isArray(value) ? value.map(wantedOf) : [wantedOf(value)];
  return scalarMatcher(op, wanted, (o) => values(o).map(stored), key, Array.isArray(value));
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
