// Search arithmetic against numbers recorded from a real Weaviate 1.39 answering with the same "hashed
// words" model: the embedding, the text an object is embedded from, cosine distances, BM25 on the
// recorded Article corpus (per property, summed), relative-score fusion and the explanation texts.

import { describe, expect, it } from "vitest";
import { loadSeed } from "../src/db/seed.js";
import { Database, vectorSpaces, vectorize } from "../src/db/store.js";
import { PROFILES } from "../src/profile/profile.js";
import { SearchRequest, search } from "../src/search/engine.js";
import { tokenize } from "../src/search/tokenize.js";
import { EMBEDDING_DIMENSIONS, embedText } from "../src/search/vectorizer.js";

const id = (n: number) => `00000000-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;

/** A recorded vector written as its non-zero values and where they stand. */
function sparse(length: number, at: Record<string, number[]>): number[] {
  const v = new Array<number>(length).fill(0);
  for (const [value, indexes] of Object.entries(at)) for (const i of indexes) v[i] = Number(value);
  return v;
}

// The recorded set-up: 30 articles cycling through ten titles, every fifth without tags.
const TITLES = [
  "The telescope and the stars",
  "A coffee for the robots",
  "Space robots explore",
  "Bread and coffee",
  "Sorting robots",
  "the",
  "",
  "Learn the telescope",
  "Robots in space",
  "Robots learn to sort recycling",
];

function recordedDb(): Database {
  const articles = Array.from({ length: 30 }, (_, i) => {
    const n = i + 1;
    const title = TITLES[i % 10];
    return {
      class: "Article",
      id: id(n),
      properties: { title, body: `${title} number ${n}`, wordCount: 100 + n, published: n % 2 === 0, tags: n % 5 === 0 ? [] : ["a", `t${n}`], note: `note ${n}` },
    };
  });
  const plain = [
    [0x191, [0.362, 0.995, 0.541]],
    [0x1a2, [0.368, 0.996, 0.535]],
    [0x1b3, [0.374, 0.996, 0.529]],
    [0x190, [0.0, 0.891, 0.808]],
  ].map(([n, vector]) => ({ class: "Plain", id: id(n as number), properties: { name: `n${n}` }, vector: vector as number[] }));
  return loadSeed(
    {
      classes: [
        {
          class: "Article",
          vectorizer: "text2vec-transformers",
          properties: [
            { name: "title", dataType: ["text"] },
            { name: "body", dataType: ["text"] },
            { name: "wordCount", dataType: ["int"] },
            { name: "published", dataType: ["boolean"] },
            { name: "tags", dataType: ["text[]"] },
            { name: "note", dataType: ["text"], indexFilterable: false, indexSearchable: true },
          ],
        },
        { class: "Plain", vectorizer: "none", properties: [{ name: "name", dataType: ["text"] }] },
      ],
      objects: [...articles, ...plain],
    },
    PROFILES["1.39"],
  );
}

function run(db: Database, className: string, req: Partial<SearchRequest>) {
  return search(db, db.get(className)!, "", { limit: 3, offset: 0, ...req });
}

describe("the hashed-words embedding", () => {
  it("gives the recorded vector of the README's example", () => {
    // Story "Robots learn to sort recycling", as the server answered its batch insert.
    const recorded = sparse(64, { 0.2236068: [4, 13, 23, 34, 35, 36, 38, 40], [-0.2236068]: [7, 21, 42, 63], 0.4472136: [18], [-0.4472136]: [51] });
    const v = embedText("Story Robots learn to sort recycling");
    expect(v).toHaveLength(EMBEDDING_DIMENSIONS);
    v.forEach((x, i) => expect(x).toBeCloseTo(recorded[i], 6));
  });

  it("counts every word, stopwords too, and only words: case and punctuation do not count", () => {
    expect(embedText("ROBOTS, sort!")).toEqual(embedText("robots sort"));
    expect(embedText("snake_case")).not.toEqual(embedText("snake case"));
    expect(embedText("the robots")).not.toEqual(embedText("robots"));
  });

  it("gives 64 components of 1/8 to a text without words", () => {
    for (const text of ["", "  ...  ", "!?"]) expect(embedText(text)).toEqual(new Array(64).fill(0.125));
  });

  it("embeds an object as recorded: the class name, then its text and text[] values in property-name order", () => {
    // Article 1 of the recorded set-up, as the server answered its batch insert.
    const recorded = sparse(64, {
      0.09667365: [0, 2, 4, 22, 36],
      [-0.09667365]: [12, 18, 34, 58, 60],
      0.1933473: [9, 29, 43, 50, 53],
      [-0.1933473]: [17, 27, 45, 61, 63],
      [-0.29002094]: [3],
      0.3866946: [31],
      [-0.3866946]: [21, 57],
    });
    const stored = recordedDb().get("Article")!.shard("").get(id(1))!;
    stored.vector!.forEach((x, i) => expect(x).toBeCloseTo(recorded[i], 6));
  });

  it("splits the class name at capitals and leaves out skipped properties", () => {
    const db = loadSeed(
      {
        classes: [
          {
            class: "StoryBook",
            vectorizer: "text2vec-transformers",
            properties: [
              { name: "zeta", dataType: ["text"] },
              { name: "alpha", dataType: ["text[]"] },
              { name: "pages", dataType: ["int"] },
              { name: "secret", dataType: ["text"], moduleConfig: { "text2vec-transformers": { skip: true } } },
            ],
          },
        ],
      },
      PROFILES["1.39"],
    );
    const def = db.get("StoryBook")!.def;
    const props = { zeta: "last words", alpha: ["first", "second"], pages: 12, secret: "hidden" };
    expect(vectorize(def, vectorSpaces(def)[0], props)).toEqual(embedText("Story Book first second last words"));
    def.moduleConfig = { "text2vec-transformers": { vectorizeClassName: false } };
    expect(vectorize(def, vectorSpaces(def)[0], props)).toEqual(embedText("first second last words"));
  });
});

describe("vector distances as recorded", () => {
  it("ranks nearText by cosine distance with certainty 1 - d/2", () => {
    const hits = run(recordedDb(), "Article", { nearText: { concepts: ["robots in space"], certainty: 0.7 } });
    expect(hits.map((h) => h.obj.id)).toEqual([id(0x13), id(0x1d), id(0x09)]);
    [0.273727, 0.3083315, 0.40784347].forEach((d, i) => expect(hits[i].distance).toBeCloseTo(d, 6));
    expect(1 - hits[0].distance! / 2).toBeCloseTo(0.86313653, 6);
  });

  it("scales vectors of any length for nearObject, the object itself at distance 0, not a rounding error under it", () => {
    const hits = run(recordedDb(), "Plain", { nearObject: { id: id(0x191) } });
    expect(hits.map((h) => h.obj.id)).toEqual([id(0x191), id(0x1a2), id(0x1b3)]);
    expect(hits[0].distance).toBe(0);
    [2.5808811e-5, 0.00010198355].forEach((d, i) => expect(Math.abs(hits[i + 1].distance! - d)).toBeLessThan(1e-7));
    // The module's unit vectors: a float32 dot product of a vector with itself may come out just over 1.
    for (const n of [1, 3, 5]) expect(run(recordedDb(), "Article", { nearObject: { id: id(n) } })[0]).toMatchObject({ obj: { id: id(n) }, distance: 0 });
  });
});

describe("BM25 on the recorded corpus", () => {
  it("sums the per-property scores and explains the term in the last property holding it", () => {
    const hits = run(recordedDb(), "Article", { bm25: { query: "robots" }, limit: 6 });
    expect(hits.map((h) => h.obj.id).slice(0, 3)).toEqual([id(0x05), id(0x0f), id(0x19)]);
    expect(hits[0].score! / 0.71985257).toBeCloseTo(1, 5);
    expect(hits[3].score! / 0.6435727).toBeCloseTo(1, 5);
    expect(hits[0].explainScore).toBe(", BM25F_robots_frequency:1, BM25F_robots_propLength:4");
    // One property under a filter: the shard's statistics still count.
    const titles = run(recordedDb(), "Article", {
      bm25: { query: "robots", properties: ["title"] },
      where: { operator: "Equal", path: ["published"], valueBoolean: true },
    });
    expect(titles).toHaveLength(3);
    for (const h of titles) expect(h.score! / 0.26156497).toBeCloseTo(1, 5);
  });

  it("multiplies a property's score by its boost", () => {
    const db = recordedDb();
    const plain = run(db, "Article", { bm25: { query: "robots", properties: ["title"] } })[0].score!;
    const boosted = run(db, "Article", { bm25: { query: "robots", properties: ["title^2"] } })[0].score!;
    expect(boosted / plain).toBeCloseTo(2, 6);
  });
});

describe("hybrid relative-score fusion as recorded", () => {
  it.each([
    [0.5, [1, 0.950013, 0.8737566]],
    [0.25, [1, 0.97500646, 0.9368783]],
    [0.75, [1, 0.9250195, 0.81063485]],
  ])("alpha %d scores the top three %j", (alpha, scores) => {
    const hits = run(recordedDb(), "Article", { hybrid: { query: "robots", alpha } });
    expect(hits.map((h) => h.obj.id)).toEqual([id(0x05), id(0x0f), id(0x19)]);
    scores.forEach((s, i) => expect(hits[i].score).toBeCloseTo(s, 6));
  });

  it("explains each leg's original and normalized score", () => {
    const hits = run(recordedDb(), "Article", { hybrid: { query: "robots", alpha: 0.25 } });
    expect(hits[1].explainScore).toBe(
      `\nHybrid (Result Set keyword,bm25) Document ${id(0x0f)}: original score 0.71985257, normalized score: 0.75 - ` +
        `\nHybrid (Result Set vector,hybridVector) Document ${id(0x0f)}: original score 0.5163978, normalized score: 0.22500649`,
    );
  });
});

describe("tokenization and stopwords for keyword search", () => {
  it.each([
    ["word", "Robots-learn, to SORT_recycling! café", ["robots", "learn", "to", "sort", "recycling", "café"]],
    ["lowercase", "Robots-learn, to SORT", ["robots-learn,", "to", "sort"]],
    ["whitespace", "Robots-learn,  to SORT", ["Robots-learn,", "to", "SORT"]],
    ["field", "  Robots learn  ", ["Robots learn"]],
    ["trigram", "Robot!", ["rob", "obo", "bot"]],
  ])("%s tokenization", (tokenization, text, tokens) => {
    expect(tokenize(text, tokenization)).toEqual(tokens);
  });

  it("drops the class's stopwords from the query", () => {
    const db = recordedDb();
    const score = (query: string) => run(db, "Article", { bm25: { query } })[0]?.score;
    expect(score("the robots")).toBe(score("robots"));
    db.get("Article")!.def.invertedIndexConfig = { ...db.get("Article")!.def.invertedIndexConfig, stopwords: { preset: "none" } };
    expect(score("the robots")).not.toBe(score("robots"));
  });
});
