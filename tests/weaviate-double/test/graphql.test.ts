// POST /v1/graphql: the queries the workbench builds, Weaviate's error shapes, parser and validator messages.

import { describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../src/index.js";
import { SEED, SEED_CLASS_NAMES, call, data, gql, gqlError, useDouble } from "./helpers.js";

/** The workbench's search query for a class, mode argument, limit and selected properties. */
function searchQuery(cls: string, argument: string, limit: number, props: string[]): string {
  return ["{", "  Get {", `    ${cls}(${argument}, limit: ${limit}) {`, ...props.map((p) => `      ${p}`), "      _additional { id distance }", "    }", "  }", "}"].join("\n");
}

describe("queries as the workbench sends them", () => {
  const double = useDouble();

  it("runs the console's default query: properties plus _additional id and distance (null without a search)", async () => {
    const q = ["{", "  Get {", "    Article(limit: 5) {", "      title", "      body", "      wordCount", "      published", "      createdAt", "      _additional {", "        id", "        distance", "      }", "    }", "  }", "}"].join("\n");
    const list = data(await gql(double(), q)).Get.Article as Array<Record<string, any>>;
    expect(list).toHaveLength(5);
    expect(Object.keys(list[0])).toEqual(["_additional", "body", "createdAt", "published", "title", "wordCount"]);
    expect(list[0]._additional).toEqual({ distance: null, id: list[0]._additional.id });
    expect(list.map((o) => o._additional.id)).toEqual(list.map((o) => o._additional.id).sort());
  });

  const draftQuery = ["{", "  Get {", "    Draft(limit: 5) {", "      _additional { id }", "      _additional {", "        id", "        distance", "      }", "    }", "  }", "}"].join("\n");

  it("answers the default query of a class without properties: it has _additional alone", async () => {
    expect((await gql(double(), draftQuery)).json).toEqual({ data: { Get: { Draft: [] } } });
    const a = await gql(double(), "{ Get { Draft { title } } }");
    expect(a.json).toEqual({ errors: [{ locations: [{ column: 17, line: 1 }], message: 'Cannot query field "title" on type "Draft".', path: null }] });
  });

  it("answers that query on 1.28 with Weaviate's error: such a class is not in its GraphQL schema", async () => {
    const old = await startWeaviateDouble({ port: 0, profile: "1.28" });
    try {
      const a = await gql(old, draftQuery);
      expect(a.json).toEqual({ errors: [{ locations: [{ column: 5, line: 3 }], message: 'Cannot query field "Draft" on type "GetObjectsObj".', path: null }] });
    } finally {
      await old.close();
    }
  });

  it("merges the two _additional selections of that query on a class with properties", async () => {
    const q = "{ Get { Note(limit: 1) { _additional { id } _additional { id distance } } } }";
    expect(Object.keys(data(await gql(double(), q)).Get.Note[0]._additional)).toEqual(["distance", "id"]);
  });

  it("finds the objects sharing the concepts' words with nearText and certainty, closest first", async () => {
    const q = (certainty: number) => searchQuery("Article", `nearText: {concepts: ["robots learn to sort recycling"], certainty: ${certainty}}`, 10, ["title"]);
    const list = data(await gql(double(), q(0.58))).Get.Article as Array<Record<string, any>>;
    expect(list.length).toBeGreaterThanOrEqual(2);
    expect(list[0].title).toBe("Robots learn to sort recycling");
    for (const o of list) expect(o._additional.distance).toBeLessThanOrEqual(0.84);
    const distances = list.map((o) => o._additional.distance);
    expect(distances).toEqual([...distances].sort((x, y) => x - y));
    expect(data(await gql(double(), q(0.5))).Get.Article.length).toBeGreaterThan(list.length);
  });

  it("ranks keyword matches by BM25 and leaves distance null", async () => {
    const q = searchQuery("Article", 'bm25: {query: "coffee"}', 10, ["title"]);
    const list = data(await gql(double(), q)).Get.Article as Array<Record<string, any>>;
    expect(list.map((o) => o.title)).toEqual(["Coffee: from bean to cup"]);
    expect(list[0]._additional.distance).toBeNull();
  });

  it("runs a hybrid search with alpha 0.5", async () => {
    const q = searchQuery("Article", 'hybrid: {query: "rockets in space", alpha: 0.5}', 5, ["title"]);
    const list = data(await gql(double(), q)).Get.Article as Array<Record<string, any>>;
    expect(list[0].title).toBe("Rockets that land themselves");
    expect(list.length).toBe(5);
  });

  it("accepts escaped quotes and backslashes in the search text", async () => {
    const q = searchQuery("Article", 'bm25: {query: "say \\"bread\\" \\\\ now"}', 10, ["title"]);
    expect((data(await gql(double(), q)).Get.Article as Array<{ title: string }>).map((o) => o.title)).toEqual(["A beginner's guide to sourdough bread"]);
  });

  it("selects eight of the twelve text properties of Product", async () => {
    const props = ["name", "description", "brand", "category", "color", "material", "size", "sku"];
    const q = searchQuery("Product", 'bm25: {query: "coffee"}', 10, props);
    const list = data(await gql(double(), q)).Get.Product as Array<Record<string, any>>;
    expect(list[0].name).toBe("Ceramic Pour-Over Set");
    expect(Object.keys(list[0]).sort()).toEqual([...props, "_additional"].sort());
  });

  it("refuses nearText on a class without a vectorizer, suggesting the vector arguments", async () => {
    const q = searchQuery("Note", 'nearText: {concepts: ["x"], certainty: 0.7}', 10, ["text"]);
    const message = gqlError(await gql(double(), q));
    expect(message).toMatch(/^Unknown argument "nearText" on field "Note" of type "GetObjectsObj"\. Did you mean ("nearVector" or "nearObject"|"nearObject" or "nearVector")\?$/);
  });

  it("fails hybrid without a vectorizer unless alpha is 0", async () => {
    const failing = await gql(double(), searchQuery("Note", 'hybrid: {query: "coffee", alpha: 0.5}', 10, ["text"]));
    expect(failing.json).toEqual({
      data: { Get: { Note: null } },
      errors: [{ locations: [{ column: 5, line: 3 }], message: "get vector input from modules provider: VectorFromInput was called without vectorizer on class Note for input coffee", path: ["Get", "Note"] }],
    });
    const keywordOnly = data(await gql(double(), searchQuery("Note", 'hybrid: {query: "coffee", alpha: 0}', 10, ["text"])));
    expect(keywordOnly.Get.Note.map((n: { text: string }) => n.text)).toEqual(["Buy more coffee beans"]);
  });

  it("shows the sub-selection errors the console meets for references and object properties", async () => {
    const q = "{ Get { Author(limit: 5) { name articles address } } }";
    const errors = ((await gql(double(), q)).json as { errors: Array<{ message: string }> }).errors.map((e) => e.message);
    expect(errors).toEqual([
      'Field "articles" of type "[AuthorArticlesObj]" must have a sub selection.',
      'Field "address" of type "AuthorAddressObject" must have a sub selection.',
    ]);
  });
});

describe("GraphQL answers and request errors", () => {
  const double = useDouble();

  it.each([
    [{ query: "" }, 422, { error: [{ message: "query cannot be empty" }] }],
    [{}, 422, { error: [{ message: "query cannot be empty" }] }],
    [{ query: "{ Get { Note { text } } }", variables: "x" }, 422, { error: [{ message: "variables must be a JSON object, got string" }] }],
  ])("answers %j with %i", async (body, status, json) => {
    const a = await call(double(), "POST", "/v1/graphql", body);
    expect([a.status, a.json]).toEqual([status, json]);
  });

  it("answers a GraphQL batch with one answer per query", async () => {
    const a = await call(double(), "POST", "/v1/graphql/batch", [{ query: "{ Get { Note(limit: 1) { text } } }" }, { query: "" }, { query: "{ Get { Nope { x } } }" }]);
    expect(a.status).toBe(200);
    const answers = a.json as Array<{ data?: unknown; errors?: Array<{ message: string }> }>;
    expect(answers[0].data).toEqual({ Get: { Note: [{ text: expect.any(String) }] } });
    expect(answers[1]).toEqual({ errors: [{ message: "query cannot be empty" }] });
    expect(answers[2].errors?.[0].message).toBe('Cannot query field "Nope" on type "GetObjectsObj". Did you mean "Note"?');
    expect((await call(double(), "POST", "/v1/graphql/batch", [])).status).toBe(422);
  });

  it("answers 422 when no class can be queried", async () => {
    for (const c of SEED_CLASS_NAMES["1.39"]) await call(double(), "DELETE", `/v1/schema/${c}`);
    const a = await gql(double(), "{ Get { Draft { _additional { id } } } }");
    expect([a.status, a.json]).toEqual([422, { error: [{ message: "no graphql provider present, this is most likely because no schema is present. Import a schema first!" }] }]);
  });

  it("reports a resolver error for one class and still answers the others", async () => {
    const a = await gql(double(), '{ Get { Ticket { subject } Note(limit: 1) { text } } }');
    const body = a.json as Record<string, any>;
    expect(body.data.Get.Ticket).toBeNull();
    expect(body.data.Get.Note).toHaveLength(1);
    expect(body.errors).toEqual([
      {
        locations: [{ column: 9, line: 1 }],
        message: "explorer: list class: search: object search at index ticket: class Ticket has multi-tenancy enabled, but request was without tenant",
        path: ["Get", "Ticket"],
      },
    ]);
  });

  it("queries a tenant of a multi-tenant class", async () => {
    const list = data(await gql(double(), '{ Get { Ticket(tenant: "acme", where: {operator: Equal, path: ["status"], valueText: "open"}) { subject } } }')).Get.Ticket;
    expect(list.map((t: { subject: string }) => t.subject).sort()).toEqual(["Cannot log in after password reset", "Export to CSV is slow"]);
  });

  it.each([
    ["{ Get { Article(limit: 1) { title } }", "Syntax Error GraphQL request (1:38) Expected Name, found EOF\n\n1: { Get { Article(limit: 1) { title } }\n                                        ^\n", { line: 1, column: 38 }],
    ['{\n  Get {\n    Article(bm25: {query: "robot\n"}) { title }\n  }\n}', 'Syntax Error GraphQL request (3:33) Unterminated string.\n\n2:   Get {\n3:     Article(bm25: {query: "robot\n                                   ^\n4: "}) { title }\n', { line: 3, column: 33 }],
    ['{ Get { Article(bm25: {query: "x\\q"}) { title } } }', 'Syntax Error GraphQL request (1:33) Invalid character escape sequence: \\q.\n\n1: { Get { Article(bm25: {query: "x\\q"}) { title } } }\n                                   ^\n', { line: 1, column: 33 }],
    ["{ Get { Article(limit: 1) { title } } } 'x'", "Syntax Error GraphQL request (1:41) Unexpected single quote character ('), did you mean to use a double quote (\")?\n\n1: { Get { Article(limit: 1) { title } } } 'x'\n                                           ^\n", { line: 1, column: 41 }],
    ["{ Get { Article(limit: 01) { title } } }", 'Syntax Error GraphQL request (1:25) Invalid number, unexpected digit after 0: "1".\n\n1: { Get { Article(limit: 01) { title } } }\n                           ^\n', { line: 1, column: 25 }],
    ["{ Get { Article { } } }", "Syntax Error GraphQL request (1:19) Expected Name, found }\n\n1: { Get { Article { } } }\n                     ^\n", { line: 1, column: 19 }],
    ["query query", 'Syntax Error GraphQL request (1:12) Expected {, found EOF\n\n1: query query\n              ^\n', { line: 1, column: 12 }],
  ])("reports the syntax error in %j without data", async (query, message, location) => {
    const a = await gql(double(), query);
    expect(a.status).toBe(200);
    expect(a.json).toEqual({ errors: [{ locations: [location], message, path: null }] });
  });

  it.each([
    ["{ Get { Foo { title } } }", 'Cannot query field "Foo" on type "GetObjectsObj".'],
    ["{ Get { article { title } } }", 'Cannot query field "article" on type "GetObjectsObj". Did you mean "Article"?'],
    ["{ Get { Article { foo } } }", 'Cannot query field "foo" on type "Article".'],
    ["{ Get { Article } }", 'Field "Article" of type "[Article]" must have a sub selection.'],
    ["{ Get { Article { title { x } } } }", 'Field "title" must not have a selection since type "String" has no subfields.'],
    ['{ Get { Article(tenant: "t") { title } } }', 'Unknown argument "tenant" on field "Article" of type "GetObjectsObj".'],
    ['{ Get { Article(limit: "5") { title } } }', 'Argument "limit" has invalid value "5".\nExpected type "Int", found "5".'],
    ["{ Get { Article(limit: 1.5) { title } } }", 'Argument "limit" has invalid value 1.5.\nExpected type "Int", found 1.5.'],
    ["{ Get { Article(bm25: {query: 5, foo: 1}) { title } } }", 'Argument "bm25" has invalid value {query: 5, foo: 1}.\nIn field "foo": Unknown field.\nIn field "query": Expected type "String", found 5.'],
    ["{ Get { Article(nearText: {certainty: 0.7}) { title } } }", 'Argument "nearText" has invalid value {certainty: 0.7}.\nIn field "concepts": Expected "[String]!", found null.'],
    ['{ Get { Article(hybrid: {query: "x", fusionType: "rankedFusion"}) { title } } }', 'Argument "hybrid" has invalid value {query: "x", fusionType: "rankedFusion"}.\nIn field "fusionType": Expected type "FusionType", found "rankedFusion".'],
    ["{ Get { Article @foo { title } } }", 'Unknown directive "foo".'],
    ["{ Get { Article(limit: 1) { ...G } } }", 'Unknown fragment "G".'],
    ["{ Get { Article(limit: 1) { title } Article(limit: 2) { title } } }", 'Fields "Article" conflict because they have differing arguments. Use different aliases on the fields to fetch both if this was intentional.'],
    ["query Q($x: Int) { Get { Note { text } } }", 'Variable "$x" is never used in operation "Q".'],
    ["{ Get { Note(limit: $n) { text } } }", 'Variable "$n" is not defined.'],
    ["{ Get { Note { text } } } { Get { Note { text } } }", "This anonymous operation must be the only defined operation."],
  ])("validates %j", async (query, message) => {
    const a = await gql(double(), query);
    const body = a.json as { data?: unknown; errors: Array<{ message: string; path: unknown; locations: unknown[] }> };
    expect(a.status).toBe(200);
    expect(body.data).toBeUndefined();
    expect(body.errors[0].message).toBe(message);
    expect(body.errors[0].path).toBeNull();
    expect(body.errors[0].locations.length).toBeGreaterThan(0);
  });

  it.each([
    ['{ Get { Article(bm25: {query: ""}) { title } } }', "keyword search (bm25) must have query set"],
    ['{ Get { Article(nearText: {concepts: ["a"], certainty: 0.7, distance: 0.2}) { title } } }', "nearText cannot provide both distance and certainty"],
    ['{ Get { Article(hybrid: {query: "x", alpha: 2}) { title } } }', "alpha should be between 0.0 and 1.0"],
    ['{ Get { Article(bm25: {query: "x"}, sort: [{path: ["title"]}]) { title } } }', "bm25 search is not compatible with sort"],
    ["{ Get { Article(limit: 20000) { title } } }", "explorer: list class: search: invalid pagination params: query maximum results exceeded: the total limit calculated from the provided offset '0' and limit '20000' exceeds the configured value for QUERY_MAXIMUM_RESULTS '10000'. If you've supplied a negative offset or limit, this may be an underflow error"],
    ['{ Get { Article(where: {operator: Equal, path: ["wordCount"], valueText: "x"}) { title } } }', `invalid 'where' filter: data type filter cannot use "valueText" on type "int", use "valueInt" instead`],
    ["{ Get { Note(nearVector: {vector: [0.9, 0.1]}) { text } } }", "vector search: vector lengths don't match: 2 vs 3"],
    ['{ Get { Article(where: {operator: IsNull, path: ["title"], valueBoolean: true}) { title } } }', "Nullstate must be indexed to be filterable! Add `indexNullState: true` to the invertedIndexConfig"],
  ])("reports the resolver error of %j with the class set to null", async (query, message) => {
    const body = (await gql(double(), query)).json as { data: { Get: Record<string, unknown> }; errors: Array<{ message: string; path: string[] }> };
    expect(Object.values(body.data.Get)).toEqual([null]);
    expect(body.errors[0].message).toBe(message);
    expect(body.errors[0].path).toEqual(["Get", Object.keys(body.data.Get)[0]]);
  });

  // GraphQL takes a list in the value member itself; the value*Array members belong to the REST form.
  it.each([
    ['{operator: ContainsAny, path: ["tags"], valueText: ["space", "food"]}', 5],
    ['{operator: ContainsAll, path: ["tags"], valueText: ["technology", "ai"]}', 3],
    ['{operator: ContainsAny, path: ["wordCount"], valueInt: [31, 16]}', 2],
    ['{operator: ContainsAny, path: ["published"], valueBoolean: [false]}', 3],
    ['{operator: ContainsAny, path: ["createdAt"], valueDate: ["2024-01-01T09:00:00Z", "2024-12-06T09:44:00Z"]}', 2],
    ['{operator: GreaterThan, path: ["wordCount"], valueInt: 9007199254740991}', 0],
    ['{operator: And, operands: [{operator: Like, path: ["title"], valueText: "r*"}, {operator: Equal, path: ["published"], valueBoolean: true}]}', 2],
  ])("filters Get and Aggregate by %s", async (where, count) => {
    const list = data(await gql(double(), `{ Get { Article(where: ${where}) { title } } }`)).Get.Article as unknown[];
    expect(list).toHaveLength(count);
    const groups = data(await gql(double(), `{ Aggregate { Article(where: ${where}) { meta { count } } } }`)).Aggregate.Article;
    expect(groups).toEqual([{ meta: { count } }]);
  });

  it.each([
    ['{operator: ContainsAny, path: ["tags"], valueTextArray: ["space"]}', 'In field "valueTextArray": Unknown field.'],
    ['{operator: ContainsAny, path: ["wordCount"], valueInt: [1, "x"]}', 'Expected type "IntGetObjectsArticle", found [1, "x"].'],
  ])("refuses the where %s in GraphQL", async (where, message) => {
    expect(gqlError(await gql(double(), `{ Get { Article(where: ${where}) { title } } }`))).toContain(message);
  });

  it("lists a filtered class page by page with offset", async () => {
    const where = '{operator: Equal, path: ["published"], valueBoolean: true}';
    const page = async (offset: number) =>
      (data(await gql(double(), `{ Get { Article(limit: 3, offset: ${offset}, where: ${where}) { _additional { id } } } }`)).Get.Article as Array<{ _additional: { id: string } }>).map((o) => o._additional.id);
    const pages = [await page(0), await page(3), await page(6), await page(9)];
    expect(pages.map((p) => p.length)).toEqual([3, 3, 3, 0]);
    expect(new Set(pages.flat()).size).toBe(9);
  });

  it("answers a mutation and a bare operation list like the library", async () => {
    expect(gqlError(await gql(double(), "mutation { Get { Note { text } } }"))).toBe("Schema is not configured for mutations");
  });
});

describe("query features", () => {
  const double = useDouble();

  it("supports aliases, fragments, inline fragments on references, directives and __typename", async () => {
    const q = `
      query Q($skip: Boolean!) {
        Get {
          a: Author(where: {operator: Equal, path: ["name"], valueText: "Ada Reyes"}) {
            who: name
            address { city }
            socials { network handle }
            articles { ... on Article { title @skip(if: $skip) ...Meta } }
            __typename
          }
        }
      }
      fragment Meta on Article { wordCount _additional { id } }`;
    const a = await call(double(), "POST", "/v1/graphql", { query: q, variables: { skip: true } });
    const author = data(a).Get.a[0];
    expect(author.who).toBe("Ada Reyes");
    expect(author.__typename).toBe("Author");
    expect(author.address).toEqual({ city: "Lisbon" });
    expect(author.socials).toEqual([{ handle: "@ada@tech.social", network: "mastodon" }]);
    expect(author.articles.length).toBe(3);
    expect(Object.keys(author.articles[0]).sort()).toEqual(["_additional", "wordCount"]);
  });

  it("filters through a reference path and sorts", async () => {
    const q = '{ Get { Article(where: {operator: Equal, path: ["author", "Author", "name"], valueText: "Tomas Lind"}, sort: [{path: ["wordCount"], order: desc}]) { title wordCount } } }';
    const list = data(await gql(double(), q)).Get.Article as Array<{ wordCount: number }>;
    expect(list.length).toBe(3);
    expect(list.map((o) => o.wordCount)).toEqual([...list.map((o) => o.wordCount)].sort((x, y) => y - x));
  });

  it("pages with offset and the after cursor", async () => {
    const all = data(await gql(double(), "{ Get { Article(limit: 12) { _additional { id } } } }")).Get.Article.map((o: any) => o._additional.id);
    const page = data(await gql(double(), "{ Get { Article(limit: 3, offset: 2) { _additional { id } } } }")).Get.Article.map((o: any) => o._additional.id);
    expect(page).toEqual(all.slice(2, 5));
    const after = data(await gql(double(), `{ Get { Article(limit: 2, after: "${all[0]}") { _additional { id } } } }`)).Get.Article.map((o: any) => o._additional.id);
    expect(after).toEqual(all.slice(1, 3));
  });

  it("returns additional metadata as Weaviate types it: score and times as strings, vectors as float lists", async () => {
    const list = data(await gql(double(), '{ Get { Article(bm25: {query: "robots"}) { _additional { id score explainScore creationTimeUnix lastUpdateTimeUnix vector certainty } } } }')).Get.Article;
    const first = list[0]._additional;
    expect(first.id).toBe(SEED.robotsArticle);
    expect(first.score).toMatch(/^\d+\.\d+$/);
    expect(first.explainScore).toContain("BM25F_robots_frequency");
    expect(first.creationTimeUnix).toMatch(/^\d{13}$/);
    expect(first.vector).toHaveLength(64);
    expect(first.certainty).toBeNull();
  });

  it("counts with Aggregate, per tenant and grouped", async () => {
    const d = data(await gql(double(), '{ Aggregate { Article { meta { count } } Ticket(tenant: "acme") { meta { count } } Note(groupBy: ["pinned"]) { groupedBy { path value } meta { count } } } }'));
    expect(d.Aggregate.Article).toEqual([{ meta: { count: 12 } }]);
    expect(d.Aggregate.Ticket).toEqual([{ meta: { count: 3 } }]);
    expect(d.Aggregate.Note).toEqual([
      { groupedBy: { path: ["pinned"], value: "false" }, meta: { count: 3 } },
      { groupedBy: { path: ["pinned"], value: "true" }, meta: { count: 2 } },
    ]);
  });

  it("searches by vector and by object for a class without a vectorizer", async () => {
    const byVector = data(await gql(double(), "{ Get { Note(nearVector: {vector: [0.9, 0.1, 0.0]}, limit: 2) { text _additional { distance certainty } } } }")).Get.Note;
    expect(byVector.map((n: any) => n.text)).toEqual(["Buy more coffee beans", "Renew passport before the summer trip"]);
    expect(byVector[0]._additional.certainty).toBeCloseTo(1, 6);
    const source = ((await call(double(), "GET", "/v1/objects?class=Note&limit=100")).json as { objects: Array<{ id: string; properties: { text: string } }> }).objects.find((o) => o.properties.text.startsWith("Buy"))!;
    const byObject = data(await gql(double(), `{ Get { Note(nearObject: {id: "${source.id}"}, limit: 1) { text } } }`)).Get.Note;
    expect(byObject).toEqual([{ text: "Buy more coffee beans" }]);
  });

  it("takes variables of the declared types", async () => {
    const a = await call(double(), "POST", "/v1/graphql", { query: "query Q($q: String!, $n: Int) { Get { Article(bm25: {query: $q}, limit: $n) { title } } }", variables: { q: "robots bread", n: 1 } });
    expect(data(a).Get.Article).toHaveLength(1);
    const missing = await call(double(), "POST", "/v1/graphql", { query: "query Q($q: String!) { Get { Article(bm25: {query: $q}) { title } } }" });
    expect(gqlError(missing)).toBe('Variable "$q" of required type "String!" was not provided.');
  });
});
