// Keyword scoring over the searchable text properties of a class, as Weaviate's block-max index computes
// it: each property is scored on its own (its own document frequencies and average length) and the
// property scores are summed. Per property and query term:
//   idf = ln(1 + (N - n + 0.5) / (n + 0.5)), tf = f / (f + k1 * (1 - b + b * len / avgLen)), score = idf * tf * boost
// with N the objects of the shard, n those whose property holds the term, and avgLen taken over the objects
// whose property has any token.

import { ClassDef, PropertyDef, isTextType } from "../db/schema.js";
import { StoredObject } from "../db/store.js";
import { own } from "../own.js";
import { SearchError } from "./errors.js";
import { classStopwords, tokenize } from "./tokenize.js";

export interface KeywordHit {
  obj: StoredObject;
  score: number;
  explain: string;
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

/** The query's terms for one property's tokenization, with how often each was given. */
function queryTerms(query: string, tokenization: string, stopwords: Set<string>): Map<string, number> {
  let terms = tokenize(query, tokenization);
  if (tokenization === "word") terms = terms.filter((t) => !stopwords.has(t));
  const counts = new Map<string, number>();
  for (const t of terms) counts.set(t, (counts.get(t) ?? 0) + 1);
  return counts;
}

interface PropertyStats {
  avgLen: number;
  /** Per object holding a query term: its token count and the count of each query term. */
  docs: Map<string, { len: number; tf: Map<string, number> }>;
  /** Per query term: how many objects hold it. */
  df: Map<string, number>;
}

function propertyStats(all: readonly StoredObject[], prop: PropertyDef, terms: Map<string, number>): PropertyStats {
  const docs = new Map<string, { len: number; tf: Map<string, number> }>();
  const df = new Map<string, number>();
  let total = 0;
  let withTokens = 0;
  for (const o of all) {
    const tokens = propertyTokens(o, prop);
    if (!tokens.length) continue;
    total += tokens.length;
    withTokens++;
    const tf = new Map<string, number>();
    for (const t of tokens) if (terms.has(t)) tf.set(t, (tf.get(t) ?? 0) + 1);
    if (!tf.size) continue;
    docs.set(o.id, { len: tokens.length, tf });
    for (const t of tf.keys()) df.set(t, (df.get(t) ?? 0) + 1);
  }
  return { avgLen: withTokens ? total / withTokens : 0, docs, df };
}

/**
 * Scores `objects` for `query`. `all` is the whole shard (document frequencies and average lengths come
 * from it, as in Weaviate where a filter does not change them). Returns the matching objects, best first.
 * The explanation names each term's frequency and length in the last property (in schema order) holding it.
 */
export function bm25(def: ClassDef, all: readonly StoredObject[], objects: readonly StoredObject[], query: string, requested?: string[]): KeywordHit[] {
  const props = keywordProperties(def, requested);
  const cfg = (def.invertedIndexConfig?.bm25 ?? {}) as { k1?: number; b?: number };
  const k1 = cfg.k1 ?? 1.2;
  const b = cfg.b ?? 0.75;
  const stopwords = classStopwords(def.invertedIndexConfig);
  const wanted = new Set(objects.map((o) => o.id));
  const N = all.length;
  const found = new Map<string, { score: number; explain: Map<string, string> }>();
  const order = (def.properties ?? []).map((p) => p.name);
  const inSchemaOrder = [...props].sort((x, y) => order.indexOf(x.prop.name) - order.indexOf(y.prop.name));
  for (const { prop, boost } of inSchemaOrder) {
    const terms = queryTerms(query, prop.tokenization ?? "word", stopwords);
    if (!terms.size) continue;
    const stats = propertyStats(all, prop, terms);
    for (const [id, doc] of stats.docs) {
      if (!wanted.has(id)) continue;
      const entry = found.get(id) ?? { score: 0, explain: new Map<string, string>() };
      for (const [term, f] of doc.tf) {
        const n = stats.df.get(term)!;
        const idf = Math.log(1 + (N - n + 0.5) / (n + 0.5)) * terms.get(term)!;
        entry.score += idf * (f / (f + k1 * (1 - b + (b * doc.len) / stats.avgLen))) * boost;
        entry.explain.set(term, `BM25F_${term}_frequency:${f}, BM25F_${term}_propLength:${doc.len}`);
      }
      found.set(id, entry);
    }
  }
  return objects
    .filter((o) => found.has(o.id))
    .map((o) => {
      const entry = found.get(o.id)!;
      return { obj: o, score: Math.fround(entry.score), explain: ", " + [...entry.explain.values()].join(", ") };
    })
    .sort((x, y) => y.score - x.score || (x.obj.id < y.obj.id ? -1 : 1));
}
