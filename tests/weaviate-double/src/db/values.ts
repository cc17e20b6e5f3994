// Property values of objects: validation against the class (with Weaviate's messages), normalisation of
// what is stored (dates, uuids, references), and auto-schema type inference for unknown properties.

import { CountryCode, ParseError, parsePhoneNumberWithError } from "libphonenumber-js/max";
import { GoNumber, goTypeName, goValueText, isJsonObject } from "../json/decode.js";
import {
  ClassDef,
  NestedPropertyDef,
  PropertyDef,
  applyPropertyDefaults,
  classTextVectorizers,
  lowerFirst,
} from "./schema.js";
import { setOwn } from "../own.js";

export class ValueError extends Error {}

const UUID_RE = /^[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}$/;
const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-]\d{2}:\d{2})$/;
const MAX_NESTING = 32;

// The texts of the phone number library Weaviate uses, for the reasons it refuses a number.
const PHONE_REFUSALS: Record<string, string> = {
  INVALID_COUNTRY: "invalid country code",
  NOT_A_NUMBER: "the phone number supplied is not a number",
  TOO_SHORT: "the string supplied is too short to be a phone number",
  TOO_LONG: "the string supplied is too long to be a phone number",
};

/** A phone number as Weaviate stores it (parsed, formatted, validated), or why it cannot be parsed. */
function parsePhone(input: string, defaultCountry: string): Record<string, unknown> | string {
  const country = defaultCountry.toUpperCase();
  let number;
  try {
    number = parsePhoneNumberWithError(input, country ? (country as CountryCode) : undefined);
  } catch (e) {
    return e instanceof ParseError ? (PHONE_REFUSALS[e.message] ?? PHONE_REFUSALS.NOT_A_NUMBER) : String(e);
  }
  return {
    countryCode: Number(number.countryCallingCode),
    ...(country ? { defaultCountry: country } : {}),
    input,
    internationalFormatted: number.formatInternational(),
    national: Number(number.nationalNumber),
    nationalFormatted: number.formatNational(),
    valid: number.isValid(),
  };
}

/** Parses a UUID as Weaviate's path/body format check does; returns the canonical lower-case form or null. */
export function parseUuid(text: string): string | null {
  if (typeof text !== "string" || !UUID_RE.test(text)) return null;
  const hex = text.replace(/-/g, "").toLowerCase();
  if (hex.length !== 32) return null;
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** Parses an RFC 3339 date; returns the form Go prints back (RFC3339Nano, UTC offsets as Z) or null. */
export function parseDate(text: string): string | null {
  if (typeof text !== "string") return null;
  const m = DATE_RE.exec(text);
  if (!m) return null;
  const [, y, mo, d, h, mi, s, frac, zone] = m;
  const month = Number(mo);
  const day = Number(d);
  if (month < 1 || month > 12 || day < 1) return null;
  const dim = new Date(Date.UTC(Number(y), month, 0)).getUTCDate();
  if (day > dim || Number(h) > 23 || Number(mi) > 59 || Number(s) > 59) return null;
  if (zone !== "Z" && (Number(zone.slice(1, 3)) > 23 || Number(zone.slice(4)) > 59)) return null;
  let fraction = (frac ?? "").slice(1, 10).replace(/0+$/, "");
  fraction = fraction ? "." + fraction : "";
  const z = zone === "+00:00" ? "Z" : zone;
  return `${y}-${mo}-${d}T${h}:${mi}:${s}${fraction}${z}`;
}

/** Milliseconds since the epoch of a date as stored (for sorting and filtering). */
export function dateMillis(stored: string): number {
  return Date.parse(stored);
}

function asNumber(v: unknown): number | undefined {
  if (v instanceof GoNumber) return v.toNumber();
  if (typeof v === "number" && Number.isFinite(v)) return v;
  return undefined;
}

function asInt(v: unknown): number | undefined {
  if (v instanceof GoNumber) return v.toInt();
  if (typeof v === "number" && Number.isInteger(v)) return v;
  return undefined;
}

type Jv = unknown;

function typeName(v: Jv): string {
  if (typeof v === "number") return "json.Number";
  return goTypeName(v as never);
}
function valueText(v: Jv): string {
  if (typeof v === "number") return String(v);
  return goValueText(v as never);
}

const BEACON_RE = /^weaviate:\/\/localhost\/(?:([A-Za-z][_0-9A-Za-z]*)\/)?([0-9a-fA-F-]{32,36})$/;

export interface Beacon {
  className?: string;
  id: string;
}

export function parseBeacon(beacon: unknown): Beacon | null {
  if (typeof beacon !== "string") return null;
  const m = BEACON_RE.exec(beacon);
  if (!m) return null;
  const id = parseUuid(m[2]);
  if (!id) return null;
  return { className: m[1], id };
}

/** Go-like "autoschema" description text with the current date. */
export function autoSchemaDescription(now: Date): string {
  const days = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
  const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
  const p2 = (n: number) => String(n).padStart(2, "0");
  const stamp = `${days[now.getUTCDay()]} ${months[now.getUTCMonth()]} ${String(now.getUTCDate()).padStart(2, " ")} ${p2(now.getUTCHours())}:${p2(now.getUTCMinutes())}:${p2(now.getUTCSeconds())} ${now.getUTCFullYear()}`;
  return `This property was generated by Weaviate's auto-schema feature on ${stamp}`;
}

interface Inferred {
  dataType: string[];
  nestedProperties?: NestedPropertyDef[];
}

function inferScalar(v: Jv): string | null {
  if (typeof v === "string") {
    if (parseDate(v)) return "date";
    if (parseUuid(v)) return "uuid";
    return "text";
  }
  if (v instanceof GoNumber || typeof v === "number") return "number";
  if (typeof v === "boolean") return "boolean";
  if (v === null || v === undefined) return "text";
  return null;
}

function isGeo(v: Record<string, Jv>): boolean {
  const keys = Object.keys(v);
  return keys.length === 2 && keys.includes("latitude") && keys.includes("longitude") && asNumber(v.latitude) !== undefined && asNumber(v.longitude) !== undefined;
}
function isPhone(v: Record<string, Jv>): boolean {
  return typeof v.input === "string" && Object.keys(v).every((k) => ["input", "defaultCountry"].includes(k));
}

/** Auto-schema's data type for a value, as Weaviate infers it (any number is "number"). */
export function inferDataType(value: Jv, name: string, depth = 0, now = new Date()): Inferred {
  if (depth > MAX_NESTING) throw new ValueError(`property '${name}': nesting is too deep`);
  const scalar = inferScalar(value);
  if (scalar) return { dataType: [scalar] };
  if (Array.isArray(value)) {
    if (value.length === 0) return { dataType: ["text[]"] };
    const first = value[0];
    if (isJsonObject(first as never) || (typeof first === "object" && first !== null && !Array.isArray(first) && !(first instanceof GoNumber))) {
      const rec = first as Record<string, Jv>;
      if ("beacon" in rec) {
        const b = parseBeacon(rec.beacon);
        if (!b || !b.className) throw new ValueError(`property '${name}': cannot infer the target class of reference '${String(rec.beacon)}'`);
        return { dataType: [b.className] };
      }
      return { dataType: ["object[]"], nestedProperties: inferNested(value as Jv[], name, depth, now) };
    }
    if (Array.isArray(first)) throw new ValueError(`property '${name}': arrays of arrays are not supported`);
    return { dataType: [`${inferScalar(first)}[]`] };
  }
  const rec = value as Record<string, Jv>;
  if (isGeo(rec)) return { dataType: ["geoCoordinates"] };
  if (isPhone(rec)) return { dataType: ["phoneNumber"] };
  return { dataType: ["object"], nestedProperties: inferNested([rec], name, depth, now) };
}

function inferNested(items: Jv[], name: string, depth: number, now: Date): NestedPropertyDef[] {
  const out: NestedPropertyDef[] = [];
  for (const item of items) {
    if (typeof item !== "object" || item === null || Array.isArray(item)) continue;
    for (const [k, v] of Object.entries(item as Record<string, Jv>)) {
      const key = lowerFirst(k);
      if (out.some((p) => p.name === key)) continue;
      const inf = inferDataType(v, `${name}.${key}`, depth + 1, now);
      out.push({ name: key, dataType: inf.dataType, description: autoSchemaDescription(now), ...(inf.nestedProperties ? { nestedProperties: inf.nestedProperties } : {}) });
    }
  }
  if (out.length === 0) out.push({ name: "_empty", dataType: ["text"] });
  return out;
}

export interface ValueOptions {
  autoSchema: boolean;
  now: Date;
}

/**
 * Validates and normalises the properties of an object against its class (adding unknown properties to the
 * class first when auto-schema is on). Throws ValueError with Weaviate's message (without the caller's prefix).
 */
export function prepareProperties(cls: ClassDef, props: Record<string, Jv>, opts: ValueOptions): Record<string, unknown> {
  const tv = classTextVectorizers(cls);
  const entries = Object.keys(props).map((k) => [lowerFirst(k), props[k]] as const);
  if (opts.autoSchema) {
    for (const [key, value] of entries) {
      if (findProp(cls.properties, key)) continue;
      const inf = inferDataType(value, key, 0, opts.now);
      const prop: PropertyDef = { name: key, dataType: inf.dataType, description: autoSchemaDescription(opts.now) };
      if (inf.nestedProperties) prop.nestedProperties = inf.nestedProperties;
      cls.properties = [...(cls.properties ?? []), applyPropertyDefaults(prop, tv)];
    }
  }
  const out: Record<string, unknown> = {};
  for (const [key, value] of entries) {
    if (value === null || value === undefined) continue;
    const prop = findProp(cls.properties, key);
    if (!prop) {
      throw new ValueError(
        `no such prop with name '${key}' found in class '${cls.class}' in the schema. Check your schema files for which properties in this class are available`,
      );
    }
    setOwn(out, prop.name, convertValue(prop, value, cls.class, opts, 0));
  }
  return out;
}

function findProp<T extends NestedPropertyDef>(list: T[] | null | undefined, name: string): T | undefined {
  return (list ?? []).find((p) => p.name === name) ?? (list ?? []).find((p) => p.name.toLowerCase() === name.toLowerCase());
}

function convertValue(prop: NestedPropertyDef, value: Jv, className: string, opts: ValueOptions, depth: number): unknown {
  const t = prop.dataType[0];
  const name = prop.name;
  const where = `property '${name}' on class '${className}'`;
  const list = (kind: string, each: (v: Jv, i: number) => unknown): unknown[] => {
    if (!Array.isArray(value)) throw new ValueError(`invalid ${kind} array ${where}: not a ${kind} array, but ${typeName(value)}`);
    return value.map(each);
  };
  switch (t) {
    case "text":
      if (typeof value !== "string") throw new ValueError(`invalid text ${where}: not a string, but ${typeName(value)}`);
      return value;
    case "text[]":
      return list("text", (v) => {
        if (typeof v !== "string") throw new ValueError(`invalid text array ${where}: invalid text array value: ${valueText(value)}`);
        return v;
      });
    case "int": {
      const n = asInt(value);
      if (n === undefined) throw new ValueError(`invalid integer ${where}: requires an integer, the given value is '${valueText(value)}'`);
      return n;
    }
    case "int[]":
      return list("integer", (v) => {
        const n = asInt(v);
        if (n === undefined) throw new ValueError(`invalid integer array ${where}: requires an integer, the given value is '${valueText(v)}'`);
        return n;
      });
    case "number": {
      const n = asNumber(value);
      if (n === undefined) throw new ValueError(`invalid number ${where}: requires a float, the given value is '${valueText(value)}'`);
      return n;
    }
    case "number[]":
      return list("number", (v) => {
        const n = asNumber(v);
        if (n === undefined) throw new ValueError(`invalid number array ${where}: requires a float, the given value is '${valueText(v)}'`);
        return n;
      });
    case "boolean":
      if (typeof value !== "boolean") throw new ValueError(`invalid boolean ${where}: not a bool, but ${typeName(value)}`);
      return value;
    case "boolean[]":
      return list("boolean", (v) => {
        if (typeof v !== "boolean") throw new ValueError(`invalid boolean array ${where}: not a bool, but ${typeName(v)}`);
        return v;
      });
    case "date": {
      const d = typeof value === "string" ? parseDate(value) : null;
      if (!d) throw new ValueError(`invalid date ${where}: requires a string with a RFC3339 formatted date, but the given value is '${valueText(value)}'`);
      return d;
    }
    case "date[]":
      return list("date", (v) => {
        const d = typeof v === "string" ? parseDate(v) : null;
        if (!d) throw new ValueError(`invalid date array ${where}: requires a string with a RFC3339 formatted date, but the given value is '${valueText(v)}'`);
        return d;
      });
    case "uuid": {
      const u = typeof value === "string" ? parseUuid(value) : null;
      if (!u) throw new ValueError(`invalid uuid ${where}: requires a string of UUID format, but the given value is '${valueText(value)}'`);
      return u;
    }
    case "uuid[]":
      return list("uuid", (v) => {
        const u = typeof v === "string" ? parseUuid(v) : null;
        if (!u) throw new ValueError(`invalid uuid array ${where}: requires a string of UUID format, but the given value is '${valueText(v)}'`);
        return u;
      });
    case "geoCoordinates": {
      const rec = recordOf(value);
      const lat = rec ? asNumber(rec.latitude) : undefined;
      const lon = rec ? asNumber(rec.longitude) : undefined;
      if (lat === undefined || lon === undefined) {
        throw new ValueError(`invalid geoCoordinates ${where}: requires an object with numeric latitude and longitude, but the given value is '${valueText(value)}'`);
      }
      return { latitude: Math.fround(lat), longitude: Math.fround(lon) };
    }
    case "phoneNumber": {
      const rec = recordOf(value);
      if (!rec || typeof rec.input !== "string") {
        throw new ValueError(`invalid phoneNumber ${where}: requires an object with a string input, but the given value is '${valueText(value)}'`);
      }
      const parsed = parsePhone(rec.input, typeof rec.defaultCountry === "string" ? rec.defaultCountry : "");
      if (typeof parsed === "string") throw new ValueError(`invalid phoneNumber ${where}: ${parsed}`);
      return parsed;
    }
    case "blob":
      if (typeof value !== "string" || !/^[A-Za-z0-9+/]*={0,2}$/.test(value) || value.length % 4 !== 0) {
        throw new ValueError(`invalid blob ${where}: not a valid base64 encoded string`);
      }
      return value;
    case "object": {
      const rec = recordOf(value);
      if (!rec) throw new ValueError(`invalid object ${where}: not an object, but ${typeName(value)}`);
      return convertNested(prop, rec, className, opts, depth + 1);
    }
    case "object[]":
      return list("object", (v) => {
        const rec = recordOf(v);
        if (!rec) throw new ValueError(`invalid object array ${where}: not an object, but ${typeName(v)}`);
        return convertNested(prop, rec, className, opts, depth + 1);
      });
    default:
      return convertReferences(prop, value, className);
  }
}

function recordOf(v: Jv): Record<string, Jv> | null {
  if (typeof v !== "object" || v === null || Array.isArray(v) || v instanceof GoNumber) return null;
  return v as Record<string, Jv>;
}

function convertNested(prop: NestedPropertyDef, rec: Record<string, Jv>, className: string, opts: ValueOptions, depth: number): Record<string, unknown> {
  if (depth > MAX_NESTING) throw new ValueError(`invalid object property '${prop.name}' on class '${className}': nesting is too deep`);
  const out: Record<string, unknown> = {};
  for (const rawKey of Object.keys(rec)) {
    const key = lowerFirst(rawKey);
    const value = rec[rawKey];
    if (value === null || value === undefined) continue;
    let np = findProp(prop.nestedProperties, key);
    if (!np) {
      if (!opts.autoSchema) {
        throw new ValueError(`invalid object property '${prop.name}' on class '${className}': no such nested property '${key}'`);
      }
      const inf = inferDataType(value, key, depth, opts.now);
      const added = applyPropertyDefaults(
        { name: key, dataType: inf.dataType, description: autoSchemaDescription(opts.now), ...(inf.nestedProperties ? { nestedProperties: inf.nestedProperties } : {}) },
        [],
        true,
      ) as NestedPropertyDef;
      prop.nestedProperties = [...(prop.nestedProperties ?? []), added];
      np = added;
    }
    setOwn(out, np.name, convertValue(np, value, className, opts, depth));
  }
  return out;
}

function convertReferences(prop: NestedPropertyDef, value: Jv, className: string): Array<{ beacon: string }> {
  const where = `reference property '${prop.name}' on class '${className}'`;
  if (!Array.isArray(value)) throw new ValueError(`invalid ${where}: not a list of references, but ${typeName(value)}`);
  return value.map((item) => {
    const rec = recordOf(item);
    const b = rec ? parseBeacon(rec.beacon) : null;
    if (!b) throw new ValueError(`invalid ${where}: invalid beacon '${valueText(rec ? rec.beacon : item)}'`);
    let target = b.className;
    if (!target) {
      if (prop.dataType.length !== 1) throw new ValueError(`invalid ${where}: a reference to a multi-target property needs the class in its beacon`);
      target = prop.dataType[0];
    }
    if (!prop.dataType.includes(target)) {
      throw new ValueError(`invalid ${where}: class '${target}' is not a valid target of this reference, which accepts ${prop.dataType.join(", ")}`);
    }
    return { beacon: `weaviate://localhost/${target}/${b.id}` };
  });
}

/** Converts a supplied vector (already bound as float32 numbers) and checks it is usable. */
export function isVector(v: unknown): v is number[] {
  return Array.isArray(v) && v.every((x) => typeof x === "number" && Number.isFinite(x));
}
