// The REST form of a stored object: beacons with their href, the tenant, vectors as float32.

import { isReferenceType } from "../db/schema.js";
import { ClassState, StoredObject } from "../db/store.js";
import { parseBeacon } from "../db/values.js";
import { F32 } from "../json/encode.js";

/** Adds the REST "href" next to each beacon of the reference properties. */
function propertiesView(state: ClassState | undefined, props: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = { ...props };
  for (const p of state?.def.properties ?? []) {
    if (!isReferenceType(p.dataType) || !Array.isArray(out[p.name])) continue;
    out[p.name] = (out[p.name] as Array<{ beacon: string }>).map((ref) => {
      const b = parseBeacon(ref.beacon);
      return b ? { beacon: ref.beacon, href: `/v1/objects/${b.className ? b.className + "/" : ""}${b.id}` } : ref;
    });
  }
  return out;
}

export interface ViewOptions {
  includeVector?: boolean;
  /** Listed and fetched objects carry "vectorWeights": null; a created object does not. */
  vectorWeights?: boolean;
  /** Show the vector even without include=vector (the answer to a create). */
  showVector?: boolean;
  /** The listing leaves out the tenant: the request named it. */
  listed?: boolean;
}

export function objectView(state: ClassState | undefined, obj: StoredObject, opts: ViewOptions = {}): Record<string, unknown> {
  const out: Record<string, unknown> = {
    class: obj.class,
    creationTimeUnix: obj.creationTimeUnix,
    id: obj.id,
    lastUpdateTimeUnix: obj.lastUpdateTimeUnix,
    properties: propertiesView(state, obj.properties),
  };
  if (obj.tenant && !opts.listed) out.tenant = obj.tenant;
  if (opts.vectorWeights) out.vectorWeights = null;
  if (opts.includeVector || opts.showVector) {
    if (obj.vector) out.vector = obj.vector.map((x) => new F32(x));
    if (obj.vectors) out.vectors = Object.fromEntries(Object.entries(obj.vectors).map(([k, v]) => [k, v.map((x) => new F32(x))]));
  }
  return out;
}
