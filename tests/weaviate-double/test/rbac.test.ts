// RBAC: users with their own keys and roles, the classes each may see, and the 403s of every route kind
// in Weaviate's words.

import { describe, expect, it } from "vitest";
import { parseUsers } from "../src/auth/rbac.js";
import { startWeaviateDouble } from "../src/index.js";
import { SEED, SEED_CLASS_NAMES, call, classNames, useDouble } from "./helpers.js";

const USERS = {
  users: [
    {
      username: "reader",
      apiKey: "reader-key",
      roles: [
        {
          name: "one-collection",
          permissions: [
            { action: "read_collections", collections: { collection: "Article" } },
            { action: "read_data", data: { collection: "Article", tenant: "*", object: "*" } },
          ],
        },
      ],
    },
    // Flat "collection" members, and a grant for one tenant only.
    {
      username: "support",
      apiKey: "support-key",
      roles: [
        {
          name: "acme-desk",
          permissions: [
            { action: "read_collections", collection: "Ticket" },
            { action: "read_data", collection: "Ticket", tenant: "acme" },
            { action: "read_tenants", collection: "Ticket", tenant: "acme" },
          ],
        },
      ],
    },
    // Sees every schema but reads the data of one class.
    { username: "auditor", apiKey: "auditor-key", roles: [{ name: "audit", permissions: [{ action: "read_collections", collection: "*" }, { action: "read_data", collection: "Article" }] }] },
    // Reads the data of Article without its schema.
    { username: "blind", apiKey: "blind-key", roles: [{ name: "data-only", permissions: [{ action: "read_data", collection: "Article" }] }] },
    { username: "nobody", apiKey: "nobody-key", roles: [] },
  ],
};

const double = useDouble({ users: USERS, apiKey: "root-key", classOrder: "stable" });
const as = (key: string, method: string, path: string, body?: unknown) => call(double(), method, path, body, { Authorization: `Bearer ${key}` });
const err = (message: string) => ({ error: [{ message }] });
const forbidden = (user: string, what: string) => `rbac: authorization, forbidden action: user '${user}' has insufficient permissions to ${what}`;
const NOTE = "e9065d54-292b-50f2-8233-12a1cb657b35";

describe("keys", () => {
  it.each([
    ["a wrong key", { Authorization: "Bearer wrong" }, { code: 401, message: "unauthorized: invalid api key" }],
    ["no key", {}, undefined],
  ])("refuses %s with 401", async (_name, headers, body) => {
    const a = await call(double(), "GET", "/v1/schema", undefined, headers);
    expect(a.status).toBe(401);
    if (body) expect(a.json).toEqual(body);
  });

  it("lets the plain API key do everything", async () => {
    expect(classNames(await as("root-key", "GET", "/v1/schema"))).toEqual(SEED_CLASS_NAMES["1.39"]);
    expect((await as("root-key", "POST", "/v1/graphql", { query: "{ Get { Note { text } } }" })).status).toBe(200);
  });
});

describe("schema", () => {
  it.each([
    ["reader", ["Article"]],
    ["support", ["Ticket"]],
    ["auditor", SEED_CLASS_NAMES["1.39"]],
    ["nobody", []],
  ])("lists for %s only the classes it may read", async (user, names) => {
    const a = await as(`${user}-key`, "GET", "/v1/schema");
    expect([a.status, classNames(a)]).toEqual([200, names]);
  });

  it.each([
    ["GET", "/v1/schema/Note", undefined, forbidden("reader", "read_collections [[Domain: collections, Collection: Note]]")],
    ["GET", "/v1/schema/Nope", undefined, forbidden("reader", "read_collections [[Domain: collections, Collection: Nope]]")],
    ["POST", "/v1/schema", { class: "Book" }, forbidden("reader", "create_collections [[Domain: collections, Collection: Book]]")],
    ["DELETE", "/v1/schema/Article", undefined, forbidden("reader", "delete_collections [[Domain: collections, Collection: Article]]")],
  ])("refuses the reader %s %s with 403", async (method, path, body, message) => {
    const a = await as("reader-key", method, path, body);
    expect([a.status, a.json]).toEqual([403, err(message)]);
  });

  it("shows a tenant-scoped user its tenants only, and refuses the others one by one", async () => {
    expect((await as("support-key", "GET", "/v1/schema/Ticket/tenants")).json).toEqual([{ activityStatus: "HOT", name: "acme" }]);
    const other = await as("support-key", "GET", "/v1/schema/Ticket/tenants/globex");
    expect([other.status, other.json]).toEqual([403, err(forbidden("support", "read_tenants [[Domain: tenants, Collection: Ticket, Tenant: globex]]"))]);
  });
});

describe("data routes", () => {
  const denied = (user: string, what: string) => forbidden(user, what);
  const wrapped = (text: string) => `msg:${text} code:403 err:${text}`;
  it.each([
    ["list", "GET", "/v1/objects?class=Note", undefined, wrapped(denied("reader", "read_data [[Domain: data, Collection: Note, Tenant: *, Object: *]]"))],
    ["read", "GET", `/v1/objects/Note/${NOTE}`, undefined, denied("reader", `read_data [[Domain: data, Collection: Note, Tenant: *, Object: ${NOTE}]]`)],
    ["merge", "PATCH", `/v1/objects/Note/${NOTE}`, { properties: { text: "x" } }, wrapped(denied("reader", `update_data [[Domain: data, Collection: Note, Tenant: *, Object: ${NOTE}]]`))],
    ["replace", "PUT", `/v1/objects/Note/${NOTE}`, { class: "Note", properties: { text: "x" } }, denied("reader", `update_data [[Domain: data, Collection: Note, Tenant: *, Object: ${NOTE}]]`)],
    ["delete", "DELETE", `/v1/objects/Note/${NOTE}`, undefined, denied("reader", `delete_data [[Domain: data, Collection: Note, Tenant: *, Object: ${NOTE}]]`)],
    ["create", "POST", "/v1/objects", { class: "Article", properties: { title: "x" } }, denied("reader", "create_data [[Domain: data, Collection: Article, Tenant: *, Object: *]]")],
    ["batch", "POST", "/v1/batch/objects", { objects: [{ class: "Article", properties: { title: "x" } }] }, denied("reader", "update_data [[Domain: data, Collection: Article, Tenant: *, Object: *]]")],
    ["list of a tenant not granted", "GET", "/v1/objects?class=Ticket&tenant=globex", undefined, wrapped(denied("support", "read_data [[Domain: data, Collection: Ticket, Tenant: globex, Object: *]]"))],
    ["list without class and no read access", "GET", "/v1/objects", undefined, denied("nobody", "read_data [[Domain: data, Collection: *, Tenant: *, Object: *]]")],
  ])("refuses %s with 403", async (_name, method, path, body, message) => {
    const key = message.includes("'support'") ? "support-key" : message.includes("'nobody'") ? "nobody-key" : "reader-key";
    const a = await as(key, method, path, body);
    expect([a.status, a.json]).toEqual([403, err(message)]);
  });

  it("serves what the role grants: one class, one tenant, and a listing without class filtered", async () => {
    expect((await as("reader-key", "GET", `/v1/objects/Article/${SEED.robotsArticle}?include=vector`)).status).toBe(200);
    expect((await as("support-key", "GET", "/v1/objects?class=Ticket&tenant=acme")).status).toBe(200);
    const all = (await as("reader-key", "GET", "/v1/objects?limit=100")).json as { objects: Array<{ class: string }> };
    expect(new Set(all.objects.map((o) => o.class))).toEqual(new Set(["Article"]));
  });

  it("answers 400 to include=vector without read access to the class's schema", async () => {
    const a = await as("blind-key", "GET", `/v1/objects/Article/${SEED.robotsArticle}?include=vector`);
    expect([a.status, a.json]).toEqual([400, err(forbidden("blind", "read_collections [[Domain: collections, Collection: Article]]"))]);
    expect((await as("blind-key", "GET", `/v1/objects/Article/${SEED.robotsArticle}`)).status).toBe(200);
  });
});

describe("GraphQL and REST Search", () => {
  const gate = (user: string) =>
    `due to GraphQL introspection, this role must have the permission to \`read_collections\` on \`*\` (all) collections: ${forbidden(user, "read_collections [[Domain: collections, Collection: *]]")}`;

  it("refuses GraphQL to a key that cannot read every collection, before the GraphQL switch", async () => {
    for (const enabled of [true, false]) {
      await call(double(), "POST", "/__double/graphql", { enabled });
      const a = await as("reader-key", "POST", "/v1/graphql", { query: "{ Get { Article { title } } }" });
      expect([a.status, a.json]).toEqual([403, err(gate("reader"))]);
    }
    const off = await as("auditor-key", "POST", "/v1/graphql", { query: "{ Get { Article { title } } }" });
    expect([off.status, off.json]).toEqual([422, err("graphql api is disabled")]);
  });

  it("past the gate, answers the classes it may read and an error for the others", async () => {
    const a = await as("auditor-key", "POST", "/v1/graphql", { query: "{ Get { Article(limit: 1) { title } Note { text } } }" });
    const body = a.json as { data: { Get: Record<string, unknown> }; errors: Array<{ message: string; path: string[] }> };
    expect(body.data.Get.Article).toHaveLength(1);
    expect(body.data.Get.Note).toBeNull();
    expect(body.errors.map((e) => [e.message, e.path])).toEqual([[forbidden("auditor", "read_data [[Domain: data, Collection: Note, Tenant: *, Object: *]]"), ["Get", "Note"]]]);
  });

  it.each([
    ["Article", "on", 200],
    ["Note", "on", 403],
    ["Note", "off", 403],
    ["Nope", "on", 403],
  ])("REST Search on %s with the feature %s answers the reader %i", async (collection, mode, status) => {
    await call(double(), "POST", "/__double/rest-search", { mode });
    const a = await as("reader-key", "POST", `/v1/search/${collection}/bm25`, { query: "robot" });
    expect(a.status).toBe(status);
    if (status === 403) expect(a.json).toEqual(err(forbidden("reader", `read_data [[Domain: data, Collection: ${collection}, Tenant: *, Object: *]]`)));
  });
});

describe("own-info", () => {
  it("reports the user and its roles in Weaviate's permission shape", async () => {
    const a = await as("reader-key", "GET", "/v1/users/own-info");
    expect(a.json).toEqual({
      groups: null,
      roles: [
        {
          name: "one-collection",
          permissions: [
            { action: "read_collections", collections: { collection: "Article" } },
            { action: "read_data", data: { collection: "Article", object: "*", tenant: "*" } },
          ],
        },
      ],
      username: "reader",
    });
    expect((await as("nobody-key", "GET", "/v1/users/own-info")).json).toEqual({ groups: null, roles: null, username: "nobody" });
  });

  it.each([
    [{ apiKey: "k" }, { Authorization: "Bearer k" }, 200, { groups: null, roles: null, username: "admin" }],
    [{}, {}, 401, undefined],
  ])("without RBAC (%j) answers %i", async (options, headers, status, body) => {
    const d = await startWeaviateDouble({ port: 0, ...options });
    try {
      const a = await call(d, "GET", "/v1/users/own-info", undefined, headers);
      expect([a.status, a.json]).toEqual([status, body]);
    } finally {
      await d.close();
    }
  });
});

describe("users documents", () => {
  it("takes the users from a seed's users member", async () => {
    const d = await startWeaviateDouble({ port: 0, seed: { classes: [{ class: "A" }, { class: "B" }], users: USERS.users.slice(0, 1) } });
    try {
      expect((await call(d, "GET", "/v1/schema", undefined, { Authorization: "Bearer reader-key" })).json).toEqual({ classes: [] });
    } finally {
      await d.close();
    }
  });

  it.each([
    [{}, 'a users file must be {"users": [...]}'],
    [{ users: [{ username: "a" }] }, "users[0].apiKey must be a non-empty string"],
    [{ users: [{ username: "a", apiKey: "k", roles: [{ name: "r", permissions: [{ action: "fly" }] }] }] }, 'users[0].roles[0].permissions[0].action "fly" is not one of'],
    [{ users: [{ username: "a", apiKey: "k" }, { username: "b", apiKey: "k" }] }, "users[1].apiKey is used twice"],
  ])("refuses %j", (doc, message) => {
    expect(() => parseUsers(doc)).toThrow(message);
  });
});

describe("built-in roles and the roles API", () => {
  const roleNames = async (key: string) => ((await as(key, "GET", "/v1/authz/roles")).json as Array<{ name: string }>).map((r) => r.name);

  it("gives the key that may do everything the root role, and shows root only to it", async () => {
    const own = (await as("root-key", "GET", "/v1/users/own-info")).json as { roles: Array<{ name: string; permissions: Array<{ action: string }> }> };
    expect(own.roles.map((r) => r.name)).toEqual(["root"]);
    expect(own.roles[0].permissions.map((p) => p.action)).toEqual(expect.arrayContaining(["create_roles", "read_nodes", "delete_data", "manage_backups"]));
    expect(await roleNames("root-key")).toEqual(["acme-desk", "admin", "audit", "data-only", "one-collection", "read-only", "root", "viewer"]);
  });

  it("refuses the roles listing and the nodes to a user without the permissions", async () => {
    const roles = await as("reader-key", "GET", "/v1/authz/roles");
    expect([roles.status, roles.json]).toEqual([403, err(forbidden("reader", "read_roles [[Domain: roles]]"))]);
    const nodes = await as("reader-key", "GET", "/v1/nodes");
    expect([nodes.status, nodes.json]).toEqual([403, err(forbidden("reader", "read_nodes [[Domain: nodes, Verbosity: minimal]]"))]);
  });

  it("refuses a user without the alias actions to create, repoint or delete an alias, and changes nothing", async () => {
    expect((await as("root-key", "POST", "/v1/aliases", { alias: "Posts", class: "Article" })).status).toBe(200);
    for (const [method, path, body, action] of [
      ["POST", "/v1/aliases", { alias: "Jottings", class: "Article" }, "create_aliases"],
      ["PUT", "/v1/aliases/Posts", { class: "Note" }, "update_aliases"],
      ["DELETE", "/v1/aliases/Posts", undefined, "delete_aliases"],
    ] as const) {
      const a = await as("reader-key", method, path, body);
      expect([method, a.status, a.json]).toEqual([method, 403, err(forbidden("reader", `${action} [[Domain: aliases]]`))]);
    }
    expect((await as("root-key", "GET", "/v1/aliases")).json).toEqual({ aliases: [{ alias: "Posts", class: "Article" }] });
  });

  it("refuses a role named as a built-in one", async () => {
    const a = await as("root-key", "POST", "/v1/authz/roles", { name: "viewer", permissions: [] });
    expect([a.status, a.json]).toEqual([400, err("you cannot create role with the same name as built-in role viewer")]);
  });

  it("assigns the built-in viewer role: the user then reads every class and the nodes, but writes nothing, until a reset", async () => {
    expect((await as("nobody-key", "GET", "/v1/schema/Note")).status).toBe(403);
    expect((await as("root-key", "POST", "/v1/authz/users/nobody/assign", { roles: ["viewer"], userType: "db" })).status).toBe(200);
    expect((await as("nobody-key", "GET", "/v1/schema/Note")).status).toBe(200);
    expect((await as("nobody-key", "GET", "/v1/nodes?output=verbose")).status).toBe(200);
    expect(await roleNames("nobody-key")).not.toContain("root");
    expect((await as("nobody-key", "POST", "/v1/objects", { class: "Note", properties: { text: "x" } })).status).toBe(403);
    const unknown = await as("root-key", "POST", "/v1/authz/users/nobody/assign", { roles: ["nope"] });
    expect([unknown.status, unknown.json]).toEqual([400, err("one or more of the roles you want to assign doesn't exist")]);
    await call(double(), "POST", "/__double/reset");
    expect((await as("nobody-key", "GET", "/v1/schema/Note")).status).toBe(403);
  });
});
