// The answer side of the protobuf JSON mapping: 64-bit integers as strings, bytes as standard base64,
// int[] and number[] as packed little-endian arrays, and each property value as its typed member.

import { NestedPropertyDef } from "../db/schema.js";
import { F32 } from "../json/encode.js";
import { own } from "../own.js";

export const int64 = (n: number): string => String(Math.trunc(n));

/** Little-endian int64 values, base64. */
export function packedInt64(values: number[]): string {
  const buf = Buffer.alloc(values.length * 8);
  values.forEach((v, i) => buf.writeBigInt64LE(BigInt(Math.trunc(v)), i * 8));
  return buf.toString("base64");
}

/** Little-endian float64 values, base64. */
export function packedFloat64(values: number[]): string {
  const buf = Buffer.alloc(values.length * 8);
  values.forEach((v, i) => buf.writeDoubleLE(v, i * 8));
  return buf.toString("base64");
}

/** A vector as little-endian float32 values, base64. */
export function float32Bytes(values: number[]): string {
  const buf = Buffer.alloc(values.length * 4);
  values.forEach((v, i) => buf.writeFloatLE(v, i * 4));
  return buf.toString("base64");
}

/** Reads little-endian float32 values (a query vector). */
export function readFloat32(bytes: Buffer): number[] {
  const out: number[] = [];
  for (let i = 0; i + 4 <= bytes.length; i += 4) out.push(bytes.readFloatLE(i));
  return out;
}

/** Reads little-endian float64 values (a packed number[] of a write). */
export function readFloat64(bytes: Buffer): number[] {
  const out: number[] = [];
  for (let i = 0; i + 8 <= bytes.length; i += 8) out.push(bytes.readDoubleLE(i));
  return out;
}

/** The 16 bytes of a uuid, base64. */
export function uuidBytes(id: string): string {
  return Buffer.from(id.replace(/-/g, ""), "hex").toString("base64");
}

const NULL_VALUE = { nullValue: null };

function phoneValue(v: Record<string, unknown>): Record<string, unknown> {
  const text = (k: string) => (typeof v[k] === "string" ? v[k] : "");
  const number = (k: string) => (typeof v[k] === "number" ? int64(v[k] as number) : "0");
  return {
    countryCode: number("countryCode"),
    defaultCountry: text("defaultCountry"),
    input: text("input"),
    internationalFormatted: text("internationalFormatted"),
    national: number("national"),
    nationalFormatted: text("nationalFormatted"),
    valid: v.valid === true,
  };
}

/** Which nested properties to write: all (undefined) or the named ones, each with its own choice. */
export type Pick = Map<string, Pick> | undefined;

/** The fields of a nested object: the picked (or all) nested properties the value has. */
function objectFields(value: Record<string, unknown>, defs: NestedPropertyDef[], pick: Pick): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const def of defs) {
    if (pick && !pick.has(def.name)) continue;
    const v = own(value, def.name);
    if (v !== undefined) fields[def.name] = typedValue(v, def, pick?.get(def.name));
  }
  return fields;
}

/** One stored property value as its typed member ({"textValue": …}, {"listValue": …}, …). */
export function typedValue(v: unknown, def: NestedPropertyDef, pick: Pick = undefined): Record<string, unknown> {
  if (v === undefined || v === null) return NULL_VALUE;
  const type = def.dataType[0];
  const list = (member: string, values: unknown) => ({ listValue: { [member]: { values } } });
  const items = Array.isArray(v) ? v : [v];
  switch (type) {
    case "int":
      return { intValue: int64(v as number) };
    case "number":
      return { numberValue: v };
    case "boolean":
      return { boolValue: v };
    case "date":
      return { dateValue: v };
    case "uuid":
      return { uuidValue: v };
    case "geoCoordinates": {
      const g = v as { latitude: number; longitude: number };
      return { geoValue: { latitude: new F32(g.latitude), longitude: new F32(g.longitude) } };
    }
    case "phoneNumber":
      return { phoneValue: phoneValue(v as Record<string, unknown>) };
    case "object":
      return { objectValue: { fields: objectFields(v as Record<string, unknown>, def.nestedProperties ?? [], pick) } };
    case "object[]":
      return list("objectValues", items.map((o) => ({ fields: objectFields(o as Record<string, unknown>, def.nestedProperties ?? [], pick) })));
    case "int[]":
      return list("intValues", packedInt64(items as number[]));
    case "number[]":
      return list("numberValues", packedFloat64(items as number[]));
    case "boolean[]":
      return list("boolValues", items);
    case "date[]":
      return list("dateValues", items);
    case "uuid[]":
      return list("uuidValues", items);
    case "text[]":
    case "string[]":
      return list("textValues", items);
    case "blob":
      return { blobValue: String(v) };
    default:
      return { textValue: String(v) };
  }
}
