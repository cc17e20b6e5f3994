import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  countQuery,
  graphqlScopeArguments,
  objectListUrl,
  objectUrl,
  requestScopeOf,
  restScopeMembers,
  restSearchScope,
  scopeForClass,
  searchTargetOf,
  tenantMember,
} from "./requestScope";
import { buildSearchQuery } from "./searchQuery";
import { wholeObjectsQuery } from "./wholeObjects";
import { buildRestSearchBody } from "./restSearch";
import type { FilterOperator, FilterRow } from "./filters";

const TENANTED: ClassRecord = { class: "Ticket", multiTenancyConfig: { enabled: true } };
const TWO_VECTORS: ClassRecord = {
  class: "Recipe",
  vectorConfig: {
    own: { vectorizer: { none: {} } },
    text_vec: { vectorizer: { "text2vec-transformers": {} } },
    title_vec: { vectorizer: { "text2vec-openai": {} } },
  },
};
const ONE_VECTOR: ClassRecord = { class: "Story", vectorConfig: { default: { vectorizer: { "text2vec-weaviate": {} } } } };

const view = (currentClass: ClassRecord | undefined, tenant = "", targetVector = "") => ({ currentClass, tenant, targetVector });

describe("the scope of a request", () => {
  it.each([
    ["a multi-tenant class with a tenant", view(TENANTED, "acme"), { className: "Ticket", tenant: "acme" }],
    ["a multi-tenant class before a tenant is chosen", view(TENANTED), undefined],
    ["a class without tenants, whatever was chosen before", view({ class: "Note" }, "acme"), { className: "Note" }],
    ["no class", view(undefined), undefined],
  ])("%s", (_, choices, scope) => {
    expect(requestScopeOf(choices)).toStrictEqual(scope);
  });

  it("gives the tenant only to the current class", () => {
    expect(scopeForClass(view(TENANTED, "acme"), "Other")).toStrictEqual({ className: "Other" });
  });

  it.each([
    ["two named vectors: the chosen one", view(TWO_VECTORS, "", "title_vec"), "title_vec"],
    ["two named vectors, none chosen: the first with a module", view(TWO_VECTORS), "text_vec"],
    ["a choice of another class's vector: the first", view(TWO_VECTORS, "", "own"), "text_vec"],
    ["one named vector: none", view(ONE_VECTOR, "", "default"), undefined],
    ["no named vectors: none", view({ class: "Note", vectorizer: "text2vec-openai" }), undefined],
  ])("targets, for %s", (_, choices, target) => {
    expect(searchTargetOf(choices)?.targetVector).toBe(target);
  });
});

describe("request building", () => {
  it.each([
    [{ className: "A" }, 10, "", "http://h/v1/objects?class=A&limit=10"],
    [{ className: "A&limit=1" }, 100, "", "http://h/v1/objects?class=A%26limit%3D1&limit=100"],
    [{ className: "A b" }, 25, "id-1", "http://h/v1/objects?class=A%20b&limit=25&after=id-1"],
    [{ className: "T", tenant: "a&b" }, 5, "id-2", "http://h/v1/objects?class=T&limit=5&after=id-2&tenant=a%26b"],
  ])("lists %j, limit %i after %j", (scope, limit, after, url) => {
    expect(objectListUrl("http://h", scope, limit, after)).toBe(url);
  });

  it.each([
    [{ className: "My Class/x" }, false, "http://h:1/v1/objects/My%20Class%2Fx/a%3Fb"],
    [{ className: "C" }, true, "http://h:1/v1/objects/C/a%3Fb"],
    [{ className: "T", tenant: "acme" }, false, "http://h:1/v1/objects/T/a%3Fb"],
    [{ className: "T", tenant: "acme" }, true, "http://h:1/v1/objects/T/a%3Fb?tenant=acme"],
  ])("addresses one object of %j, tenant in the query: %s", (scope, withTenant, url) => {
    expect(objectUrl("http://h:1", scope, "a?b", withTenant)).toBe(url);
  });

  it("writes the tenant member of a body only when there is one", () => {
    expect(tenantMember({ tenant: "acme" })).toStrictEqual({ tenant: "acme" });
    expect(tenantMember({})).toStrictEqual({});
    expect(restSearchScope({ className: "R", tenant: "t", targetVector: "v" })).toStrictEqual({ tenant: "t", targetVector: "v" });
  });

  it.each([
    [{ className: "Article" }, "{ Aggregate { Article { meta { count } } } }"],
    [{ className: "Ticket", tenant: 'a"b' }, '{ Aggregate { Ticket(tenant: "a\\"b") { meta { count } } } }'],
  ])("counts %j", (scope, query) => {
    expect(countQuery(scope)).toBe(query);
  });

  const plan = { className: "Recipe", tenant: "acme", targetVector: "title_vec", text: "soup", certainty: 0.7, limit: 5, properties: ["title"] };

  it.each([
    ["semantic", 'Recipe(nearText: {concepts: ["soup"], certainty: 0.7, targetVectors: ["title_vec"]}, limit: 5, tenant: "acme")'],
    ["hybrid", 'Recipe(hybrid: {query: "soup", alpha: 0.5, targetVectors: ["title_vec"]}, limit: 5, tenant: "acme")'],
    ["keyword", 'Recipe(bm25: {query: "soup"}, limit: 5, tenant: "acme")'],
  ] as const)("names the tenant and target of a %s search in GraphQL", (mode, get) => {
    expect(buildSearchQuery({ ...plan, mode })).toContain(get + " {");
  });

  it.each(["semantic", "hybrid", "keyword"] as const)("names them in the REST Search body of a %s search", (mode) => {
    expect(buildRestSearchBody({ ...plan, mode })).toMatchObject({ tenant: "acme", targetVector: "title_vec" });
  });

  it("names neither for a plain class", () => {
    const plain = { className: "Note", text: "x", certainty: 0.7, limit: 5, properties: [], mode: "semantic" as const };
    expect(buildSearchQuery(plain)).toContain('Note(nearText: {concepts: ["x"], certainty: 0.7}, limit: 5) {');
    expect(buildRestSearchBody(plain)).not.toHaveProperty("tenant");
    expect(buildRestSearchBody(plain)).not.toHaveProperty("targetVector");
  });
});

describe("the filter in the scope", () => {
  const BOOK: ClassRecord = {
    class: "Book",
    multiTenancyConfig: { enabled: true },
    properties: [
      { name: "title", dataType: ["text"] },
      { name: "year", dataType: ["int"] },
    ],
  };
  const rows = (...list: [string, FilterOperator, string][]): FilterRow[] =>
    list.map(([property, operator, value], index) => ({ key: index + 1, property, operator, value }));
  const scoped = (filterRows: FilterRow[]) => requestScopeOf({ ...view(BOOK, "acme"), filterRows })!;
  const YEAR = { path: ["year"], operator: "GreaterThan", valueInt: 1980 };

  it("is the rows' where, beside the tenant", () => {
    expect(scoped(rows(["year", "GreaterThan", "1980"]))).toStrictEqual({ className: "Book", tenant: "acme", where: YEAR });
    expect(scoped([])).toStrictEqual({ className: "Book", tenant: "acme" });
  });

  it("goes to GraphQL after the tenant, and to REST bodies beside it", () => {
    const scope = scoped(rows(["year", "GreaterThan", "1980"]));
    expect(graphqlScopeArguments(scope)).toBe(', tenant: "acme", where: {path: ["year"], operator: GreaterThan, valueInt: 1980}');
    expect(restScopeMembers(scope)).toStrictEqual({ tenant: "acme", where: YEAR });
    expect(restSearchScope({ ...scope, targetVector: "v" })).toStrictEqual({ tenant: "acme", where: YEAR, targetVector: "v" });
    expect(graphqlScopeArguments({ className: "Book" })).toBe("");
    expect(restScopeMembers({ className: "Book" })).toStrictEqual({});
  });

  it("is counted and listed with it", () => {
    const scope = scoped(rows(["title", "Equal", 'a "b"']));
    expect(countQuery(scope)).toBe(
      '{ Aggregate { Book(tenant: "acme", where: {path: ["title"], operator: Equal, valueText: "a \\"b\\""}) { meta { count } } } }',
    );
    expect(wholeObjectsQuery(scope, 20, 40, "title year")).toBe(
      '{ Get { Book(limit: 20, offset: 40, tenant: "acme", where: {path: ["title"], operator: Equal, valueText: "a \\"b\\""}) { title year } } }',
    );
  });

  it("goes beside the argument of each search mode", () => {
    const scope = scoped(rows(["year", "GreaterThan", "1980"]));
    const plan = { ...scope, text: "moon", certainty: 0.7, limit: 5, properties: ["title"] };
    const where = 'where: {path: ["year"], operator: GreaterThan, valueInt: 1980}';
    expect(buildSearchQuery({ ...plan, mode: "keyword" })).toContain('Book(bm25: {query: "moon"}, limit: 5, tenant: "acme", ' + where + ") {");
    expect(buildSearchQuery({ ...plan, mode: "semantic" })).toContain(", limit: 5, tenant: \"acme\", " + where + ") {");
    for (const mode of ["semantic", "hybrid", "keyword"] as const) {
      expect(buildRestSearchBody({ ...plan, mode })).toMatchObject({ tenant: "acme", where: YEAR });
    }
  });

  it("fails every filtered road while a value is invalid, rather than widening the request", () => {
    const scope = scoped(rows(["year", "GreaterThan", "1980"], ["year", "Equal", "1.5"]));
    expect(scope).toStrictEqual({ className: "Book", tenant: "acme", filterProblem: "Filter value for year is not a valid int." });
    const plan = { ...scope, mode: "keyword" as const, text: "x", certainty: 0.7, limit: 5, properties: [] };
    for (const road of [
      () => countQuery(scope),
      () => wholeObjectsQuery(scope, 10, 0, "title"),
      () => buildSearchQuery(plan),
      () => buildRestSearchBody(plan),
      () => restScopeMembers(scope),
    ]) {
      expect(road).toThrow("Filter value for year is not a valid int.");
    }
  });

  it("keeps the REST listing, which cannot filter, from listing a filtered scope", () => {
    expect(() => objectListUrl("http://h", scoped(rows(["year", "Equal", "1"])), 10)).toThrow("cannot filter");
  });
});
