import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  countQuery,
  objectListUrl,
  objectUrl,
  requestScopeOf,
  restSearchScope,
  scopeForClass,
  searchTargetOf,
  tenantMember,
} from "./requestScope";
import { buildSearchQuery } from "./searchQuery";
import { buildRestSearchBody } from "./restSearch";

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
