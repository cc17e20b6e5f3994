import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { keyRightsOf, mayDo, mayInsert, patternCovers, readsNoCollection, type KeyAction } from "./keyRights";

// Own-info answers recorded from a real Weaviate 1.39 with role-based access: the root key, a key with
// the built-in viewer role, and a key without any role.
const RECORDED = JSON.parse(readFileSync(new URL("./fixtures/ownInfo.json", import.meta.url), "utf8")) as Record<string, unknown>;

const role = (...permissions: unknown[]) => ({ groups: null, roles: [{ name: "r", permissions }], username: "u" });
const data = (action: string, collection: string, tenant = "*") => ({ action, data: { collection, tenant, object: "*" } });
const collections = (action: string, collection: string) => ({ action, collections: { collection } });

describe("patternCovers", () => {
  it.each([
    ["*", "Article", true],
    ["Article", "Article", true],
    ["article", "Article", true],
    ["Article", "Articles", false],
    ["Art*", "Article", true],
    ["Art*", "Art", true],
    ["Art*", "MyArticle", false],
    ["*cle", "Article", true],
    ["A*e", "Article", true],
    ["A*e", "Articles", false],
    ["Note", "Article", false],
    ["Art.*", "Article", false],
  ])("%j covers %j: %s", (pattern, name, covers) => {
    expect(patternCovers(pattern, name)).toBe(covers);
  });
});

describe("keyRightsOf and mayDo", () => {
  const ACTIONS: KeyAction[] = ["read_collections", "create_collections", "create_data", "update_data", "delete_data"];

  it.each([
    ["the root key", RECORDED.root, "Article", [true, true, true, true, true]],
    ["the viewer role", RECORDED.viewer, "Article", [true, false, false, false, false]],
    ["a role on Art* with writes", role(collections("read_collections", "Art*"), data("update_data", "Art*"), data("create_data", "Art*")), "Article", [true, false, true, true, false]],
    ["the same role on another class", role(collections("read_collections", "Art*"), data("update_data", "Art*")), "Note", [false, false, false, false, false]],
    ["a role with no permissions", role(), "Article", [false, false, false, false, false]],
    ["no roles (also role-based access off)", RECORDED.roleless, "Article", [true, true, true, true, true]],
    ["a server without own-info (no body)", undefined, "Article", [true, true, true, true, true]],
    ["an answer that is no record", "Not Found", "Article", [true, true, true, true, true]],
  ])("%s on %s", (_, body, className, allowed) => {
    const rights = keyRightsOf(body);
    expect(ACTIONS.map((action) => mayDo(rights, action, className))).toStrictEqual(allowed);
  });

  it("matches a tenant pattern only for a chosen tenant", () => {
    const rights = keyRightsOf(role(data("delete_data", "Article", "team-*")));
    expect(mayDo(rights, "delete_data", "Article", "team-a")).toBe(true);
    expect(mayDo(rights, "delete_data", "Article", "other")).toBe(false);
    expect(mayDo(rights, "delete_data", "Article")).toBe(true);
  });
});

describe("mayInsert", () => {
  const writer = keyRightsOf(role(data("create_data", "Article")));
  it.each([
    ["the viewer role", keyRightsOf(RECORDED.viewer), [false, false, false]],
    ["the root key", keyRightsOf(RECORDED.root), [true, true, true]],
    ["a role that only creates objects of Article", writer, [false, true, false]],
    ["a role that creates collections named Art*", keyRightsOf(role(collections("create_collections", "Art*"))), [true, false, false]],
    ["unknown rights", keyRightsOf(undefined), [true, true, true]],
  ])("%s: a class, an object, a batch", (_, rights, allowed) => {
    expect((["schema", "object", "batch"] as const).map((mode) => mayInsert(rights, mode, "Article"))).toStrictEqual(allowed);
  });
});

describe("readsNoCollection", () => {
  it.each([
    ["the viewer role", RECORDED.viewer, false],
    ["a role that only writes", role(data("create_data", "*")), true],
    ["a role with no permissions", role(), true],
    ["no roles: unknown, not nothing", RECORDED.roleless, false],
    ["no own-info", undefined, false],
  ])("%s: %s", (_, body, none) => {
    expect(readsNoCollection(keyRightsOf(body))).toBe(none);
  });

  it("tells a key without roles from an answer without own-info", () => {
    expect(keyRightsOf(RECORDED.roleless)).toStrictEqual({ known: false, roleless: true });
    expect(keyRightsOf(undefined)).toStrictEqual({ known: false, roleless: false });
  });
});
