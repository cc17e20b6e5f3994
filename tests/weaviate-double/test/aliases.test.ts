// Aliases: other names of a class that reads resolve to it, kept apart from class names.

import { describe, expect, it } from "vitest";
import { call, data, gql, gqlError, useDouble } from "./helpers.js";

const double = useDouble();
const HEADERS = { "Content-Type": "application/json", "Connect-Protocol-Version": "1" };

describe("aliases", () => {
  it("are created, listed, read, repointed and deleted", async () => {
    expect((await call(double(), "POST", "/v1/aliases", { alias: "Posts", class: "Article" })).json).toEqual({ alias: "Posts", class: "Article" });
    await call(double(), "POST", "/v1/aliases", { alias: "Jottings", class: "Note" });
    expect((await call(double(), "GET", "/v1/aliases?class=Note")).json).toEqual({ aliases: [{ alias: "Jottings", class: "Note" }] });
    expect((await call(double(), "GET", "/v1/aliases/Posts")).json).toEqual({ alias: "Posts", class: "Article" });
    expect((await call(double(), "PUT", "/v1/aliases/Posts", { class: "Product" })).json).toEqual({ alias: "Posts", class: "Product" });
    expect((await call(double(), "DELETE", "/v1/aliases/Posts")).status).toBe(204);
    expect((await call(double(), "GET", "/v1/aliases/Posts")).status).toBe(404);
    expect((await call(double(), "GET", "/v1/aliases")).json).toEqual({ aliases: [{ alias: "Jottings", class: "Note" }] });
  });

  it.each([
    ["an alias named like a class", "POST", "/v1/aliases", { alias: "Note", class: "Article" }, 500, "updating schema: TYPE_CREATE_ALIAS: create alias: class Note already exists"],
    ["a class named like an alias", "POST", "/v1/schema", { class: "Posts" }, 422, "alias name Posts already exists"],
    ["an alias of a class that does not exist", "POST", "/v1/aliases", { alias: "Other", class: "Nope" }, 500, "updating schema: TYPE_CREATE_ALIAS: create alias: class Nope does not exist"],
  ])("refuse %s", async (_, method, path, body, status, message) => {
    await call(double(), "POST", "/v1/aliases", { alias: "Posts", class: "Article" });
    const a = await call(double(), method, path, body);
    // Schema changes are refused with an empty "allowed" member beside the error list.
    const refusal = path === "/v1/schema" ? { allowed: null, error: [{ message }] } : { error: [{ message }] };
    expect([a.status, a.json]).toEqual([status, refusal]);
  });

  it("read their class in a listing and on the gRPC road, and go with their class", async () => {
    await call(double(), "POST", "/v1/aliases", { alias: "Posts", class: "Article" });
    const listed = (await call(double(), "GET", "/v1/objects?class=Posts&limit=2")).json as { objects: Array<{ class: string }> };
    expect(listed.objects.map((o) => o.class)).toEqual(["Article", "Article"]);
    const found = await call(double(), "POST", "/v1/grpc-web/weaviate.v1.Weaviate/Search", { collection: "Posts", limit: 1 }, HEADERS);
    expect((found.json as { results: Array<{ properties: { targetCollection: string } }> }).results[0].properties.targetCollection).toBe("Article");
    await call(double(), "DELETE", "/v1/schema/Article");
    expect((await call(double(), "GET", "/v1/aliases")).json).toEqual({ aliases: [] });
  });

  it("are classes of GraphQL under their own names", async () => {
    await call(double(), "POST", "/v1/aliases", { alias: "Jottings", class: "Note" });
    const counted = data(await gql(double(), "{ Aggregate { Jottings { meta { count } } Note { meta { count } } } }")).Aggregate;
    expect(counted.Jottings).toEqual(counted.Note);
    const listed = data(await gql(double(), "{ Get { Jottings(limit: 2) { text } } }")).Get.Jottings as Array<{ text: string }>;
    expect(listed.map((n) => n.text)).toEqual((data(await gql(double(), "{ Get { Note(limit: 2) { text } } }")).Get.Note as Array<{ text: string }>).map((n) => n.text));
    await call(double(), "DELETE", "/v1/aliases/Jottings");
    expect(gqlError(await gql(double(), "{ Get { Jottings { text } } }"))).toMatch(/^Cannot query field "Jottings" on type "GetObjectsObj"/);
  });
});
