// BM25F keyword scoring over the searchable text properties of a class, as Weaviate computes it:
// properties of one tokenization form one field (boosted term frequencies and summed lengths),
// idf = ln(1 + (N - n + 0.5) / (n + 0.5)), tf = f / (f + k1 * (1 - b + b * len / avgLen)).

import { ClassDef, PropertyDef, isTextType } from "../db/schema.js";
import { StoredObject } from "../db/store.js";
import { own } from "../own.js";
import { SearchError } from "./errors.js";
import { STOPWORDS_EN, tokenize } from "./tokenize.js";

export interface KeywordHit {
  obj: StoredObject;
  score: number;
  explain: string;
}

interface FieldGroup {
  tokenization: string;
  props: Array<{ prop: PropertyDef; boost: number }>;
}

function propertyTokens(obj: StoredObject, prop: PropertyDef): string[] {
  const v = own(obj.properties, prop.name);
  if (v === undefined || v === null) return [];
  const texts = Array.isArray(v) ? v.map(String) : [String(v)];
  return texts.flatMap((t) => tokenize(t, prop.tokenization));
}

/** Resolves the properties a keyword search uses ("title^2" boosts included). */
export function keywordProperties(def: ClassDef, requested: string[] | undefined): Array<{ prop: PropertyDef; boost: number }> {
  const searchable = (p: PropertyDef) => isTextType(p.dataType[0]) && p.indexSearchable !== false;
  if (!requested || requested.length === 0) {
    const all = (def.properties ?? []).filter(searchable).map((prop) => ({ prop, boost: 1 }));
    if (!all.length) throw new SearchError("No properties provided, and no indexed properties found in class");
    return all;
  }
  return requested.map((shape) => {
    const [name, boostText] = shape.split("^");
    const prop = (def.properties ?? []).find((p) => p.name === name);
    if (!prop) {
      throw new SearchError(
        `no such prop with name '${name}' found in class '${def.class}' in the schema. Check your schema files for which properties in this class are available`,
      );
    }
    if (!searchable(prop)) throw new SearchError(`property '${name}' is not indexed as searchable, it cannot be used for keyword search`);
    const boost = boostText === undefined ? 1 : Number(boostText);
    if (!Number.isFinite(boost) || boost < 0) throw new SearchError(`invalid boost '${boostText}' on property '${name}'`);
    return { prop, boost };
  });
}

function queryTerms(query: string, tokenization: string): Map<string, number> {
  let terms = tokenize(query, tokenization);
  if (tokenization === "word") terms = terms.filter((t) => !STOPWORDS_EN.has(t));
  const counts = new Map<string, number>();
  for (const t of terms) counts.set(t, (counts.get(t) ?? 0) + 1);
  return counts;
}

/**
 * Scores `objects` for `query`. `all` is the whole shard (document frequencies and average lengths come
 * from it, as in Weaviate where a filter does not change them). Returns the matching objects, best first.
 */
export function bm25(def: ClassDef, all: StoredObject[], objects: StoredObject[], query: string, requested?: string[]): KeywordHit[] {
  const props = keywordProperties(def, requested);
  const cfg = (def.invertedIndexConfig?.bm25 ?? {}) as { k1?: number; b?: number };
  const k1 = cfg.k1 ?? 1.2;
  const b = cfg.b ?? 0.75;
  const groups = new Map<string, FieldGroup>();
  for (const p of props) {
    const tok = p.prop.tokenization ?? "word";
    const g = groups.get(tok) ?? { tokenization: tok, props: [] };
    g.props.push(p);
    groups.set(tok, g);
  }
  const N = all.length;
  const scores = new Map<string, { score: number; explain: string[] }>();
  for (const group of groups.values()) {
    const terms = queryTerms(query, group.tokenization);
    if (!terms.size) continue;
    // Per-object term frequencies (boosted) and field lengths for this group.
    const stats = new Map<string, { tf: Map<string, number>; len: number }>();
    let avgLen = 0;
    for (const { prop } of group.props) {
      let total = 0;
      let withProp = 0;
      for (const o of all) {
        const n = propertyTokens(o, prop).length;
        if (n) {
          total += n;
          withProp++;
        }
      }
      avgLen += withProp ? total / withProp : 0;
    }
    for (const o of all) {
      const tf = new Map<string, number>();
      let len = 0;
      for (const { prop, boost } of group.props) {
        const tokens = propertyTokens(o, prop);
        len += tokens.length;
        for (const t of tokens) if (terms.has(t)) tf.set(t, (tf.get(t) ?? 0) + boost);
      }
      stats.set(o.id, { tf, len });
    }
    for (const [term, dup] of terms) {
      let n = 0;
      for (const o of all) if (stats.get(o.id)!.tf.has(term)) n++;
      if (!n) continue;
      const idf = Math.log(1 + (N - n + 0.5) / (n + 0.5)) * dup;
      for (const o of objects) {
        const s = stats.get(o.id);
        const f = s?.tf.get(term);
        if (!s || !f) continue;
        const tf = f / (f + k1 * (1 - b + (b * s.len) / (avgLen || 1)));
        const entry = scores.get(o.id) ?? { score: 0, explain: [] };
        entry.score += tf * idf;
        entry.explain.push(`BM25F_${term}_frequency:${f}, BM25F_${term}_propLength:${s.len}`);
        scores.set(o.id, entry);
      }
    }
  }
  return objects
    .filter((o) => scores.has(o.id))
    .map((o) => ({ obj: o, score: Math.fround(scores.get(o.id)!.score), explain: ", " + scores.get(o.id)!.explain.join(", ") }))
    .sort((x, y) => y.score - x.score || (x.obj.id < y.obj.id ? -1 : 1));
}
