// Scoring: BM25 on a small hand-computed fixture, hybrid fusion and filters.

import { describe, expect, it } from "vitest";
import { loadSeed } from "../src/db/seed.js";
import { Database } from "../src/db/store.js";
import { PROFILES } from "../src/profile/profile.js";
import { autoCut, search, SearchRequest } from "../src/search/engine.js";
import { SearchError } from "../src/search/errors.js";

const FRUIT = ["11111111-0000-4000-8000-000000000001", "11111111-0000-4000-8000-000000000002", "11111111-0000-4000-8000-000000000003"];

function fruitDb(extraProps: object[] = []): Database {
  return loadSeed({
    classes: [
      {
        class: "Fruit",
        vectorizer: "text2vec-transformers",
        moduleConfig: { "text2vec-transformers": { vectorizeClassName: false } },
        properties: [{ name: "text", dataType: ["text"] }, { name: "code", dataType: ["text"], tokenization: "field" }, { name: "n", dataType: ["int"] }, ...extraProps],
      },
    ],
    objects: [
      { class: "Fruit", id: FRUIT[0], properties: { text: "apple banana", code: "A-1 x", n: 1 } },
      { class: "Fruit", id: FRUIT[1], properties: { text: "apple apple cherry", code: "B-2", n: 2 } },
      { class: "Fruit", id: FRUIT[2], properties: { text: "cherry", code: "C-3", n: 3 } },
    ],
  }, PROFILES["1.39"]);
}

function run(db: Database, req: Partial<SearchRequest>) {
  return search(db, db.get("Fruit")!, "", { limit: 10, offset: 0, ...req });
}

describe("BM25", () => {
  // N = 3 documents, average length 2; "apple" is in 2 of them: idf = ln(1 + 1.5/2.5) = ln 1.6.
  // d1: f = 1, len 2 -> tf = 1 / (1 + 1.2 * 1) ; d2: f = 2, len 3 -> tf = 2 / (2 + 1.2 * 1.375).
  const idf = Math.log(1.6);
  const d1 = idf * (1 / 2.2);
  const d2 = idf * (2 / 3.65);

  it("scores a hand-computed example and returns only matching objects, best first", () => {
    const hits = run(fruitDb(), { bm25: { query: "apple" } });
    expect(hits.map((h) => h.obj.id)).toEqual([FRUIT[1], FRUIT[0]]);
    expect(hits[0].score).toBeCloseTo(d2, 6);
    expect(hits[1].score).toBeCloseTo(d1, 6);
  });

  it("drops stopwords from the query and counts repeated terms twice", () => {
    expect(run(fruitDb(), { bm25: { query: "the apple" } })[0].score).toBeCloseTo(d2, 6);
    expect(run(fruitDb(), { bm25: { query: "apple apple" } })[0].score).toBeCloseTo(2 * d2, 6);
    expect(run(fruitDb(), { bm25: { query: "the and of" } })).toEqual([]);
  });

  it("applies property boosts and restricts to the given properties", () => {
    const boosted = run(fruitDb(), { bm25: { query: "apple", properties: ["text^2"] } });
    // A boost multiplies the property's score.
    expect(boosted[1].score).toBeCloseTo(2 * d1, 6);
    expect(run(fruitDb(), { bm25: { query: "apple", properties: ["code"] } })).toEqual([]);
  });

  it("matches a field-tokenized property only on its whole value", () => {
    expect(run(fruitDb(), { bm25: { query: "B-2", properties: ["code"] } }).map((h) => h.obj.id)).toEqual([FRUIT[1]]);
    expect(run(fruitDb(), { bm25: { query: "A-1", properties: ["code"] } })).toEqual([]);
  });

  it("refuses unknown and non-searchable properties", () => {
    expect(() => run(fruitDb(), { bm25: { query: "x", properties: ["nope"] } })).toThrow(SearchError);
    expect(() => run(fruitDb(), { bm25: { query: "x", properties: ["n"] } })).toThrow(/not indexed as searchable/);
  });
});

describe("vector search and hybrid fusion", () => {
  it("keeps only objects within the certainty, closest first", () => {
    const db = fruitDb();
    const all = run(db, { nearText: { concepts: ["apple"] } });
    expect(all).toHaveLength(3);
    const close = run(db, { nearText: { concepts: ["apple"], certainty: 0.8 } });
    for (const h of close) expect(1 - h.distance! / 2).toBeGreaterThanOrEqual(0.8);
    expect(close.length).toBeLessThan(3);
  });

  it("fuses with relative scores: alpha 0 is keyword only, normalised to 1 for the best", () => {
    const hits = run(fruitDb(), { hybrid: { query: "apple", alpha: 0 } });
    expect(hits.map((h) => h.obj.id)).toEqual([FRUIT[1], FRUIT[0]]);
    expect(hits[0].score).toBe(1);
    expect(hits[1].score).toBe(0);
  });

  it("fuses by rank with rankedFusion", () => {
    const hits = run(fruitDb(), { hybrid: { query: "apple", alpha: 0, fusionType: "rankedFusion" } });
    expect(hits[0].score).toBeCloseTo(1 / 60, 6);
    expect(hits[1].score).toBeCloseTo(1 / 61, 6);
  });

  it("respects maxVectorDistance in the vector leg", () => {
    const hits = run(fruitDb(), { hybrid: { query: "zzz unrelated", alpha: 1, maxVectorDistance: 0.01 } });
    expect(hits).toEqual([]);
  });
});

describe("where filters", () => {
  const ids = (req: Partial<SearchRequest>) => run(fruitDb(), req).map((h) => FRUIT.indexOf(h.obj.id));

  it.each([
    [{ operator: "Equal", path: ["text"], valueText: "apple" }, [0, 1]],
    [{ operator: "Equal", path: ["text"], valueText: "Apple Cherry" }, [1]],
    [{ operator: "NotEqual", path: ["text"], valueText: "apple" }, [2]],
    [{ operator: "Like", path: ["text"], valueText: "ch*" }, [1, 2]],
    [{ operator: "Equal", path: ["code"], valueText: "A-1 x" }, [0]],
    [{ operator: "GreaterThanEqual", path: ["n"], valueInt: 2 }, [1, 2]],
    [{ operator: "ContainsAny", path: ["text"], valueTextArray: ["banana", "cherry"] }, [0, 1, 2]],
    [{ operator: "Or", operands: [{ operator: "Equal", path: ["n"], valueInt: 1 }, { operator: "Equal", path: ["n"], valueInt: 3 }] }, [0, 2]],
    [{ operator: "And", operands: [{ operator: "Equal", path: ["text"], valueText: "apple" }, { operator: "LessThan", path: ["n"], valueInt: 2 }] }, [0]],
    [{ operator: "Equal", path: ["id"], valueText: FRUIT[2] }, [2]],
    [{ operator: "ContainsAny", path: ["id"], valueTextArray: [FRUIT[0], FRUIT[2].toUpperCase()] }, [0, 2]],
    [{ operator: "ContainsAny", path: ["text"], valueText: ["banana", "cherry"] }, [0, 1, 2]],
  ])("filters %j", (where, expected) => {
    expect(ids({ where })).toEqual(expected);
  });

  it("finds null values only in a class that indexes null state", () => {
    const db = fruitDb([{ name: "note", dataType: ["text"] }]);
    const isNull = (valueBoolean: boolean) => ({ where: { operator: "IsNull", path: ["note"], valueBoolean } });
    expect(() => run(db, isNull(true))).toThrow("Nullstate must be indexed to be filterable! Add `indexNullState: true` to the invertedIndexConfig");
    db.get("Fruit")!.def.invertedIndexConfig = { ...db.get("Fruit")!.def.invertedIndexConfig, indexNullState: true };
    expect(run(db, isNull(true))).toHaveLength(3);
    expect(run(db, isNull(false))).toHaveLength(0);
  });

  it.each([
    [{ operator: "Equal", path: ["nope"], valueText: "x" }, "no such prop with name 'nope' found in class 'Fruit'"],
    [{ operator: "Equal", path: ["n"], valueText: "x" }, 'data type filter cannot use "valueText" on type "int", use "valueInt" instead'],
    [{ operator: "Equal", path: ["n"] }, "got operator 'Equal', but no value"],
    [{ operator: "And", operands: [] }, "operator 'And' requires operands"],
  ])("refuses %j", (where, message) => {
    expect(() => ids({ where })).toThrow(message);
  });
});

describe("autocut", () => {
  it.each([
    [[0.1, 0.11, 0.12, 0.5, 0.51, 0.9], 1, 3],
    [[0.1, 0.11, 0.12, 0.5, 0.51, 0.9], 2, 5],
    [[9, 8.9, 8.8, 2, 1.9, 1.8], 1, 3],
    [[0.1, 0.2, 0.3, 0.4], 1, 4],
    [[0.3], 1, 1],
    [[0.3, 0.3, 0.3], 1, 3],
  ])("cuts %j after jump %i at %i", (values, cutOff, expected) => {
    expect(autoCut(values, cutOff)).toBe(expected);
  });

  it("applies to ranked searches only", () => {
    const db = fruitDb();
    const keyword = run(db, { bm25: { query: "apple cherry banana" }, autocut: 1 });
    expect(keyword.length).toBeLessThan(3);
    expect(run(db, { autocut: 1 })).toHaveLength(3);
  });
});
