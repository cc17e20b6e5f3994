// One search result as the road writes it: the object's properties (typed values, nested objects and
// followed references) and its metadata, every member present with its `…Present` flag.

import { ClassDef, PropertyDef, isReferenceType } from "../db/schema.js";
import { ClassState, Database, StoredObject, vectorSpaces } from "../db/store.js";
import { parseBeacon } from "../db/values.js";
import { F32 } from "../json/encode.js";
import { own } from "../own.js";
import { Hit } from "../search/engine.js";
import { Pick, float32Bytes, int64, typedValue, uuidBytes } from "./encode.js";
import { MetadataMsg, ObjectPropertiesMsg, PropertiesMsg } from "./messages.js";

/** What ranked the results: which of distance and score a hit carries. */
export type Ranking = "vector" | "keyword" | "none";

function vectorsOf(obj: StoredObject, m: MetadataMsg): Array<Record<string, unknown>> {
  const named = obj.vectors ?? {};
  const names = m.vector ? Object.keys(named).sort() : (m.vectors ?? []).filter((n) => own(named, n) !== undefined);
  return names.map((name) => ({ name, index: "0", vectorBytes: float32Bytes(named[name]), type: "VECTOR_TYPE_SINGLE_FP32" }));
}

export function metadataResult(def: ClassDef, obj: StoredObject, m: MetadataMsg, hit?: Hit, ranking: Ranking = "none"): Record<string, unknown> {
  const legacy = m.vector && obj.vector ? obj.vector : [];
  const distance = ranking === "vector" && hit?.distance !== undefined ? hit.distance : undefined;
  const score = ranking === "keyword" && hit?.score !== undefined ? hit.score : undefined;
  const cosine = vectorSpaces(def).some((s) => s.distance === "cosine");
  const present = {
    creation: !!m.creationTimeUnix,
    update: !!m.lastUpdateTimeUnix,
    distance: !!m.distance && distance !== undefined,
    certainty: !!m.certainty && distance !== undefined && cosine,
    score: !!m.score && score !== undefined,
    explain: !!m.explainScore && hit?.explainScore !== undefined && ranking === "keyword",
  };
  return {
    id: m.uuid ? obj.id : "",
    vector: legacy.map((x) => new F32(x)),
    creationTimeUnix: present.creation ? int64(obj.creationTimeUnix) : "0",
    creationTimeUnixPresent: present.creation,
    lastUpdateTimeUnix: present.update ? int64(obj.lastUpdateTimeUnix) : "0",
    lastUpdateTimeUnixPresent: present.update,
    distance: new F32(present.distance ? distance! : 0),
    distancePresent: present.distance,
    certainty: new F32(present.certainty ? 1 - distance! / 2 : 0),
    certaintyPresent: present.certainty,
    score: new F32(present.score ? score! : 0),
    scorePresent: present.score,
    explainScore: present.explain ? hit!.explainScore : "",
    explainScorePresent: present.explain,
    generative: "",
    generativePresent: false,
    isConsistentPresent: false,
    vectorBytes: legacy.length ? float32Bytes(legacy) : "",
    idAsBytes: m.uuid ? uuidBytes(obj.id) : "",
    rerankScore: 0,
    rerankScorePresent: false,
    vectors: vectorsOf(obj, m),
  };
}

function objectPick(selection: ObjectPropertiesMsg): Pick {
  const pick = new Map<string, Pick>();
  for (const name of selection.primitiveProperties ?? []) pick.set(name, undefined);
  for (const inner of selection.objectProperties ?? []) pick.set(inner.propName ?? "", objectPick(inner));
  return pick;
}

/** The value properties a request returns, each with its pick of nested properties. */
function selected(def: ClassDef, p: PropertiesMsg | undefined): Array<{ prop: PropertyDef; pick: Pick }> {
  const props = def.properties ?? [];
  // No selection at all reads as every value property.
  if (!p || p.returnAllNonrefProperties) {
    return props.filter((q) => !isReferenceType(q.dataType) && q.dataType[0] !== "blob").map((prop) => ({ prop, pick: undefined }));
  }
  const out: Array<{ prop: PropertyDef; pick: Pick }> = [];
  for (const name of p.nonRefProperties ?? []) {
    const prop = props.find((q) => q.name === name);
    if (prop) out.push({ prop, pick: undefined });
  }
  for (const o of p.objectProperties ?? []) {
    const prop = props.find((q) => q.name === o.propName);
    if (prop) out.push({ prop, pick: objectPick(o) });
  }
  return out;
}

function referenced(db: Database, obj: StoredObject, propName: string, className: string): StoredObject[] {
  const target = db.get(className);
  if (!target) return [];
  const refs = (own(obj.properties, propName) as Array<{ beacon?: string }> | undefined) ?? [];
  return refs.flatMap((r) => {
    const b = parseBeacon(r.beacon);
    if (!b || (b.className && b.className !== target.def.class)) return [];
    const found = target.shard(target.multiTenant ? obj.tenant ?? "" : "").get(b.id);
    return found ? [found] : [];
  });
}

/** The class a reference property's entry resolves: the property's only one, else the entry's. */
function linkedClass(prop: PropertyDef | undefined, targetCollection: string | undefined): string {
  const types = prop?.dataType ?? [];
  return types.length === 1 ? types[0] : targetCollection ?? "";
}

export function propertiesResult(db: Database, state: ClassState, obj: StoredObject, p: PropertiesMsg | undefined, meta: Record<string, unknown> | null): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const { prop, pick } of selected(state.def, p)) fields[prop.name] = typedValue(own(obj.properties, prop.name), prop, pick);
  // Weaviate resolves a property's references once, with the first entry that names it: a later entry
  // for the same property (another class of a multi-target reference) gets those same objects again.
  // A property none of whose references resolved has no entry at all.
  const resolvedWith = new Map<string, string>();
  const refProps = (p?.refProperties ?? []).flatMap((r) => {
    const name = r.referenceProperty ?? "";
    const prop = (state.def.properties ?? []).find((q) => q.name === name);
    if (!resolvedWith.has(name)) resolvedWith.set(name, linkedClass(prop, r.targetCollection));
    const target = db.get(resolvedWith.get(name)!);
    const targets = prop && target ? referenced(db, obj, name, target.def.class) : [];
    if (targets.length === 0) return [];
    return [
      {
        propName: name,
        properties: targets.map((t) => propertiesResult(db, target!, t, r.properties ?? {}, metadataResult(target!.def, t, r.metadata ?? {}))),
      },
    ];
  });
  return {
    refProps,
    targetCollection: state.def.class,
    metadata: meta,
    nonRefProps: Object.keys(fields).length ? { fields } : null,
    refPropsRequested: (p?.refProperties ?? []).length > 0,
  };
}
