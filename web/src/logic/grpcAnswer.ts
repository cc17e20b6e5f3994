// The answers of the gRPC API's JSON form turned into what the other roads give: each search result
// as the REST listing's record (so the cards, the table, the edit text and an exported file are the
// same whatever road read them), a count, the tenants. The answer writes every field, zero values
// included; a value counts only where the answer says it is there.
import type { ObjectRecord, TenantRecord } from "../types";
import { float32sOf, float64sOf, int64sOf } from "./grpcCodec";
import { tenantsOf } from "./tenants";
import { isRecord, memberOf } from "./records";

// A 64-bit integer comes as a string ("101"); it becomes the number a JSON answer would hold.
function int64(value: unknown): number | undefined {
  if (typeof value === "number") return value;
  return typeof value === "string" && /^-?\d+$/.test(value) ? Number(value) : undefined;
}

function listOf(value: unknown, name: string): unknown[] {
  const values = memberOf(memberOf(value, name), "values");
  return Array.isArray(values) ? values : [];
}

function packedOf(value: unknown, name: string, read: (base64: string) => number[]): number[] {
  const values = memberOf(memberOf(value, name), "values");
  return typeof values === "string" ? read(values) : [];
}

function fieldsOf(struct: unknown): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  const fields = memberOf(struct, "fields");
  if (!isRecord(fields)) return out;
  for (const [name, value] of Object.entries(fields)) {
    const read = propertyValueOf(value);
    if (read !== undefined) out[name] = read;
  }
  return out;
}

function listValueOf(list: unknown): unknown {
  if (!isRecord(list)) return [];
  if ("intValues" in list) return packedOf(list, "intValues", int64sOf);
  if ("numberValues" in list) return packedOf(list, "numberValues", float64sOf);
  if ("objectValues" in list) return listOf(list, "objectValues").map(fieldsOf);
  for (const name of ["textValues", "dateValues", "uuidValues", "boolValues"]) if (name in list) return listOf(list, name);
  return [];
}

// The REST record writes a phone number's country code and national number as numbers.
function phoneOf(phone: unknown): unknown {
  if (!isRecord(phone)) return phone;
  const out: Record<string, unknown> = { ...phone };
  for (const name of ["countryCode", "national"]) {
    const number = int64(phone[name]);
    if (number !== undefined) out[name] = number;
  }
  return out;
}

// One typed value as plain JSON; undefined for a property this object has no value of (`nullValue`).
export function propertyValueOf(value: unknown): unknown {
  if (!isRecord(value)) return undefined;
  if ("textValue" in value) return value.textValue;
  // A blob is the same base64 text the REST record holds.
  if ("blobValue" in value) return value.blobValue;
  if ("dateValue" in value) return value.dateValue;
  if ("uuidValue" in value) return value.uuidValue;
  if ("intValue" in value) return int64(value.intValue);
  if ("numberValue" in value) return value.numberValue;
  if ("boolValue" in value) return value.boolValue;
  if ("objectValue" in value) return fieldsOf(value.objectValue);
  if ("listValue" in value) return listValueOf(value.listValue);
  if ("geoValue" in value && isRecord(value.geoValue)) {
    return { latitude: value.geoValue.latitude, longitude: value.geoValue.longitude };
  }
  if ("phoneValue" in value) return phoneOf(value.phoneValue);
  return undefined;
}

// A reference as the REST record's beacons, one per object it points to.
function beaconsOf(refProp: unknown): unknown[] {
  const targets = memberOf(refProp, "properties");
  if (!Array.isArray(targets)) return [];
  return targets.map((target: unknown) => {
    const className = String(memberOf(target, "targetCollection") ?? "");
    const id = String(memberOf(memberOf(target, "metadata"), "id") ?? "");
    return { beacon: "weaviate://localhost/" + className + "/" + id, href: "/v1/objects/" + className + "/" + id };
  });
}

function isPresent(metadata: Record<string, unknown>, name: string): boolean {
  return metadata[name + "Present"] === true;
}

function vectorOf(metadata: Record<string, unknown>): number[] | undefined {
  const bytes = metadata.vectorBytes;
  if (typeof bytes === "string" && bytes !== "") return float32sOf(bytes);
  const floats = metadata.vector;
  return Array.isArray(floats) && floats.length > 0 ? (floats as number[]) : undefined;
}

function namedVectorsOf(metadata: Record<string, unknown>): Record<string, number[]> | undefined {
  const list = metadata.vectors;
  if (!Array.isArray(list)) return undefined;
  const named: Record<string, number[]> = {};
  for (const entry of list) {
    if (isRecord(entry) && typeof entry.name === "string" && typeof entry.vectorBytes === "string" && entry.vectorBytes !== "") {
      named[entry.name] = float32sOf(entry.vectorBytes);
    }
  }
  return Object.keys(named).length > 0 ? named : undefined;
}

// A hit's score or distance, under `metadata` as REST Search gives it; none for a plain page.
function measuresOf(metadata: Record<string, unknown>): Record<string, unknown> | undefined {
  const measures: Record<string, unknown> = {};
  for (const name of ["score", "distance", "certainty"]) if (isPresent(metadata, name)) measures[name] = metadata[name];
  return Object.keys(measures).length > 0 ? measures : undefined;
}

// One search result as a REST record of class `className`: id, class, the times and vectors when asked,
// the properties it has a value of (references as beacons), the tenant, and a search hit's measures.
export function grpcRecordOf(result: unknown, className: string, tenant: string | undefined): ObjectRecord {
  const metadata = isRecord(memberOf(result, "metadata")) ? (memberOf(result, "metadata") as Record<string, unknown>) : {};
  const propertiesMessage = memberOf(result, "properties");
  const record: Record<string, unknown> = { class: className };
  if (isPresent(metadata, "creationTimeUnix")) record.creationTimeUnix = int64(metadata.creationTimeUnix);
  if (typeof metadata.id === "string" && metadata.id !== "") record.id = metadata.id;
  if (isPresent(metadata, "lastUpdateTimeUnix")) record.lastUpdateTimeUnix = int64(metadata.lastUpdateTimeUnix);
  const properties = fieldsOf(memberOf(propertiesMessage, "nonRefProps"));
  const refProps = memberOf(propertiesMessage, "refProps");
  if (Array.isArray(refProps)) {
    for (const refProp of refProps) {
      const name = memberOf(refProp, "propName");
      if (typeof name === "string" && name !== "") properties[name] = beaconsOf(refProp);
    }
  }
  record.properties = properties;
  if (tenant !== undefined) record.tenant = tenant;
  const named = namedVectorsOf(metadata);
  const vector = named === undefined ? vectorOf(metadata) : undefined;
  if (named !== undefined) record.vectors = named;
  if (vector !== undefined) record.vector = vector;
  const measures = measuresOf(metadata);
  if (measures !== undefined) record.metadata = measures;
  return record as ObjectRecord;
}

export function grpcRecordsOf(reply: unknown, className: string, tenant: string | undefined): ObjectRecord[] {
  const results = memberOf(reply, "results");
  return Array.isArray(results) ? results.map((result: unknown) => grpcRecordOf(result, className, tenant)) : [];
}

// `singleResult.objectsCount` of an Aggregate answer, or null when it holds none.
export function grpcCountOf(reply: unknown): number | null {
  return int64(memberOf(memberOf(reply, "singleResult"), "objectsCount")) ?? null;
}

// The tenants of a TenantsGet answer, in the tenant listing's order and words; null when it holds none.
export function grpcTenantsOf(reply: unknown): TenantRecord[] | null {
  const tenants = memberOf(reply, "tenants");
  if (!Array.isArray(tenants)) return null;
  return tenantsOf(
    tenants.map((tenant: unknown) => {
      const status = memberOf(tenant, "activityStatus");
      const word = typeof status === "string" ? status.replace(/^TENANT_ACTIVITY_STATUS_/, "") : status;
      return { name: memberOf(tenant, "name"), activityStatus: word };
    }),
  );
}
