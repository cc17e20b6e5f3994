// Filters as Weaviate's inverted index evaluates them: tokenization per property, the class's stopwords,
// operands of several words, null state, the index each filter needs, RFC 3339 dates, and the words a
// refusal carries on a search and on a count.

import { describe, expect, it } from "vitest";
import { data, gql, gqlError, useDouble } from "./helpers.js";

const id = (n: number) => `00000000-0000-4000-8000-00000000000${n}`;
const props = [
  { name: "title", dataType: ["text"] },
  { name: "code", dataType: ["text"], tokenization: "field" },
  { name: "low", dataType: ["text"], tokenization: "lowercase" },
  { name: "ws", dataType: ["text"], tokenization: "whitespace" },
  { name: "tags", dataType: ["text[]"] },
  { name: "hidden", dataType: ["int"], indexFilterable: false },
  { name: "ranged", dataType: ["int"], indexFilterable: false, indexRangeFilters: true },
  { name: "note", dataType: ["text"], indexFilterable: false },
  { name: "secret", dataType: ["text"], indexFilterable: false, indexSearchable: false },
  { name: "when", dataType: ["date"] },
  { name: "ref", dataType: ["uuid"] },
];
const rows = [
  { title: "The telescope and the stars", code: "A-1", low: "Hello World", ws: "Hello World", tags: ["a", "t1"], hidden: 1, ranged: 1, note: "note one", secret: "s", when: "2024-01-02T03:04:05Z", ref: "5a2b0c4d-0000-4000-8000-0000000000ab" },
  { title: "A coffee for the robots", code: "B-2", low: "hello there", ws: "hello there", tags: [], hidden: 2, ranged: 2, note: "note two", when: "2024-03-02T03:04:05Z" },
  { title: "Sorting robots", code: "", tags: ["t3"], ranged: 3 },
  { title: "" },
  {},
];
const classes = [
  { class: "Doc", vectorizer: "none", invertedIndexConfig: { indexNullState: true }, properties: props },
  { class: "Bare", vectorizer: "none", invertedIndexConfig: { stopwords: { preset: "none" } }, properties: props.slice(0, 1) },
  { class: "Tuned", vectorizer: "none", invertedIndexConfig: { stopwords: { preset: "en", additions: ["robots"], removals: ["the"] } }, properties: props.slice(0, 1) },
];
const objects = classes.flatMap((c) => rows.map((properties, i) => ({ class: c.class, id: id(i + 1), properties: c.class === "Doc" ? properties : { title: properties.title } })));

const double = useDouble({ seed: { classes, objects } });

const ONLY_STOPWORDS = "invalid search term, only stopwords provided. Stopwords can be configured in class.invertedIndexConfig.stopwords";
const searchPrefix = (cls: string) => `explorer: list class: search: object search at index ${cls.toLowerCase()}: local shard object search ${cls.toLowerCase()}_[A-Za-z0-9]{12}: `;
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const unindexed = (p: string) => `Filtering by property '${p}' requires inverted index. Is \`indexFilterable\` option of property '${p}' enabled? Set it to \`true\` or leave empty`;

async function ids(where: string, cls = "Doc"): Promise<number[]> {
  const found = data(await gql(double(), `{ Get { ${cls}(where: ${where}) { _additional { id } } } }`)).Get[cls] as Array<{ _additional: { id: string } }>;
  return found.map((o) => Number(o._additional.id.slice(-1))).sort();
}

describe("text operands", () => {
  it.each([
    ["a stopword inside a value is dropped", '{operator: Equal, path: ["title"], valueText: "a telescope"}', [1]],
    ["Equal needs every word", '{operator: Equal, path: ["title"], valueText: "robots coffee"}', [2]],
    ["NotEqual leaves out an object with any of the words", '{operator: NotEqual, path: ["title"], valueText: "robots coffee"}', [1, 4, 5]],
    ["Like needs every pattern", '{operator: Like, path: ["title"], valueText: "rob* sort*"}', [3]],
    ["Like with one pattern", '{operator: Like, path: ["title"], valueText: "rob*"}', [2, 3]],
    ["field tokenization compares the whole value", '{operator: Equal, path: ["code"], valueText: "A-1"}', [1]],
    ["field tokenization keeps case", '{operator: Equal, path: ["code"], valueText: "a-1"}', []],
    ["lowercase tokenization", '{operator: Equal, path: ["low"], valueText: "HELLO"}', [1, 2]],
    ["whitespace tokenization keeps case", '{operator: Equal, path: ["ws"], valueText: "hello"}', [2]],
    ["a text that only a searchable index holds", '{operator: Equal, path: ["note"], valueText: "note one"}', [1]],
    ["range filters alone serve a range", '{operator: GreaterThan, path: ["ranged"], valueInt: 1}', [2, 3]],
    ["a uuid property matches its value written in capitals", '{operator: Equal, path: ["ref"], valueText: "5A2B0C4D-0000-4000-8000-0000000000AB"}', [1]],
    ["ContainsAny with words", '{operator: ContainsAny, path: ["tags"], valueText: ["t1", "t3"]}', [1, 3]],
  ])("%s", async (_name, where, expected) => {
    expect(await ids(where)).toEqual(expected);
  });

  it.each([
    ["preset none keeps every word", "Bare", '{operator: Equal, path: ["title"], valueText: "the"}', [1, 2]],
    ["a removal is a word again", "Tuned", '{operator: Equal, path: ["title"], valueText: "the"}', [1, 2]],
  ])("stopwords of the class: %s", async (_name, cls, where, expected) => {
    expect(await ids(where, cls)).toEqual(expected);
  });
});

describe("IsNull", () => {
  it.each([
    ["title", true, [4, 5]],
    ["title", false, [1, 2, 3]],
    ["tags", true, [2, 4, 5]],
    ["ranged", true, [4, 5]],
  ])("%s IsNull %s counts no value, an empty text and an empty list as null", async (path, value, expected) => {
    expect(await ids(`{operator: IsNull, path: ["${path}"], valueBoolean: ${value}}`)).toEqual(expected);
  });
});

describe("refusals", () => {
  it.each([
    ["an operand of stopwords only", "Doc", '{operator: Equal, path: ["title"], valueText: "the"}', new RegExp(`^${searchPrefix("Doc")}${escape(ONLY_STOPWORDS)}$`)],
    ["an added stopword", "Tuned", '{operator: Equal, path: ["title"], valueText: "robots"}', new RegExp(`^${searchPrefix("Tuned")}${escape(ONLY_STOPWORDS)}$`)],
    ["NotEqual of stopwords only", "Doc", '{operator: NotEqual, path: ["title"], valueText: "the a"}', new RegExp(`${escape(ONLY_STOPWORDS)}$`)],
    [
      "a stopword among ContainsAll's values, named by its place",
      "Doc",
      '{operator: ContainsAll, path: ["tags"], valueText: ["a", "t1"]}',
      new RegExp(`^${searchPrefix("Doc")}nested query: nested clause at pos 0: ${escape(ONLY_STOPWORDS)}$`),
    ],
    [
      "a stopword operand of an And",
      "Doc",
      '{operator: And, operands: [{operator: Equal, path: ["ranged"], valueInt: 1}, {operator: Equal, path: ["title"], valueText: "the"}]}',
      new RegExp(`^${searchPrefix("Doc")}nested query: nested clause at pos 1: ${escape(ONLY_STOPWORDS)}$`),
    ],
    ["a property without a filterable index", "Doc", '{operator: Equal, path: ["hidden"], valueInt: 1}', new RegExp(`^${escape(unindexed("hidden"))}$`)],
    ["a text without any index", "Doc", '{operator: Equal, path: ["secret"], valueText: "s"}', new RegExp(`^${escape(unindexed("secret"))}$`)],
    [
      "a date without a time",
      "Doc",
      '{operator: GreaterThan, path: ["when"], valueDate: "2024-01-20"}',
      new RegExp(`^${searchPrefix("Doc")}${escape('trying parse time as RFC3339 string: parsing time "2024-01-20" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "T"')}$`),
    ],
    ["a date with a space", "Doc", '{operator: GreaterThan, path: ["when"], valueDate: "2024-01-20 03:04:05Z"}', /cannot parse " 03:04:05Z" as "T"$/],
    ["a date without a zone", "Doc", '{operator: GreaterThan, path: ["when"], valueDate: "2024-01-20T03:04:05"}', /cannot parse "" as "Z07:00"$/],
    ["a creation time on a class without timestamps", "Doc", '{operator: GreaterThan, path: ["_creationTimeUnix"], valueDate: "2024-01-20T00:00:00Z"}', /timestamps must be indexed to be filterable/],
  ])("%s", async (_name, cls, where, message) => {
    expect(gqlError(await gql(double(), `{ Get { ${cls}(where: ${where}) { _additional { id } } } }`))).toMatch(message);
  });

  it("words a refusal of the shard on a count as the count meets it", async () => {
    const counted = (where: string) => gql(double(), `{ Aggregate { Doc(where: ${where}) { meta { count } } } }`);
    expect(gqlError(await counted('{operator: Equal, path: ["title"], valueText: "the"}'))).toMatch(
      new RegExp(`^aggregate: shard [A-Za-z0-9]{12}: retrieve doc IDs from searcher: ${escape(ONLY_STOPWORDS)}$`),
    );
    expect(gqlError(await counted('{operator: Equal, path: ["hidden"], valueInt: 1}'))).toMatch(
      new RegExp(`^aggregate: shard [A-Za-z0-9]{12}: retrieve doc IDs from searcher: ${escape(unindexed("hidden"))}$`),
    );
  });

  it.each([
    ["where", 'where: {operator: Equal, path: ["ranged"], valueInt: 1}'],
    ["sort", 'sort: [{path: ["ranged"]}]'],
    ["offset", "offset: 1"],
  ])("refuses a cursor with %s", async (clash, arg) => {
    const a = await gql(double(), `{ Get { Doc(after: "${id(1)}", limit: 2, ${arg}) { title } } }`);
    expect(gqlError(a)).toBe(`cursor api: invalid 'after' parameter: ${clash} cannot be set with after and limit parameters`);
  });
});
