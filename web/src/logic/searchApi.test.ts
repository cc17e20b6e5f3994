import { describe, expect, it } from "vitest";
import {
  GraphqlForbiddenError,
  GraphqlOffError,
  NO_SEARCH_API_MESSAGE,
  ensureGraphqlAnswered,
  ensureRestSearchAnswered,
  errorMessagesOf,
  GRAPHQL_OFF_GRPC_NOTE,
  GRAPHQL_OFF_NOTE,
  graphqlOffNote,
  isGraphqlOffRefusal,
  isRestSearchUnavailable,
} from "./searchApi";
import { NO_ROAD_MEMORY, withAbsentRoad } from "./roads";

const weaviateError = (message: string) => JSON.stringify({ error: [{ message }] });
const frameworkError = (code: number, message: string) => JSON.stringify({ code, message });

describe("errorMessagesOf", () => {
  it.each([
    ["Weaviate's error list", weaviateError("a"), ["a"]],
    ["the framework's error", frameworkError(404, "b"), ["b"]],
    ["several items", JSON.stringify({ error: [{ message: "a" }, { nope: 1 }, { message: "c" }] }), ["a", "c"]],
    ["a message that is not text", JSON.stringify({ message: 5, error: [{ message: null }] }), []],
    ["a body that is not JSON", "<html>Gateway</html>", []],
    ["a JSON value that is not a record", '"graphql api is disabled"', []],
    ["an empty body", "", []],
  ])("reads %s", (_, text, messages) => {
    expect(errorMessagesOf(text)).toStrictEqual(messages);
  });
});

describe("isGraphqlOffRefusal", () => {
  it.each([
    [422, weaviateError("graphql api is disabled"), true],
    [422, weaviateError("GraphQL API is disabled "), true],
    [410, weaviateError("graphql api is not supported in the current cluster configuration"), true],
    [404, frameworkError(404, "path /v1/graphql was not found"), true],
    // The same status for other reasons: an empty query, an empty schema, a bad body.
    [422, weaviateError("query cannot be empty"), false],
    [422, weaviateError("no graphql provider present, this is most likely because no schema is present. Import a schema first!"), false],
    [422, frameworkError(602, "body in body is required"), false],
    // A key without the right to the whole schema: GraphQL is there, the key may not use it.
    [403, weaviateError("due to GraphQL introspection, this role must have the permission to `read_collections` on `*`: forbidden"), false],
    // The message alone does not do it, nor the status alone.
    [500, weaviateError("graphql api is disabled"), false],
    [422, "graphql api is disabled", false],
    [422, "", false],
    [404, frameworkError(404, "path /v1/objects was not found"), false],
  ])("%i %s -> %s", (status, body, expected) => {
    expect(isGraphqlOffRefusal(status, body)).toBe(expected);
  });
});

describe("isRestSearchUnavailable", () => {
  it.each([
    [404, frameworkError(404, "path /v1/search/Article/bm25 was not found"), true],
    [404, weaviateError("path /v1/search/Article/near-text was not found"), true],
    [
      422,
      weaviateError("rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable"),
      true,
    ],
    // The API is there; this request or collection is the problem.
    [404, weaviateError("could not find collection Article in schema"), false],
    [404, weaviateError("tenant not found"), false],
    [422, weaviateError("query in body is required"), false],
    [422, weaviateError("vectorize params: no text vectorizer configured for class Note"), false],
    [400, weaviateError("query must not be empty"), false],
    [404, "", false],
    [503, frameworkError(404, "path /v1/search/A/bm25 was not found"), false],
  ])("%i %s -> %s", (status, body, expected) => {
    expect(isRestSearchUnavailable(status, body)).toBe(expected);
  });
});

function answer(status: number, statusText: string, body: string | null): Response {
  return new Response(body, { status, statusText });
}

// A response whose body breaks off while it is read.
function brokenBody(status: number, statusText: string): Response {
  const stream = new ReadableStream({
    start(controller) {
      controller.error(new TypeError("network error"));
    },
  });
  return new Response(stream, { status, statusText });
}

describe("ensureGraphqlAnswered", () => {
  it("throws GraphqlOffError for the refusal of a server without GraphQL", async () => {
    await expect(ensureGraphqlAnswered(answer(422, "Unprocessable Entity", weaviateError("graphql api is disabled")))).rejects.toBeInstanceOf(
      GraphqlOffError,
    );
  });

  it("throws GraphqlForbiddenError for a refusal of the key's role", async () => {
    await expect(ensureGraphqlAnswered(answer(403, "Forbidden", weaviateError("rbac: forbidden")))).rejects.toBeInstanceOf(
      GraphqlForbiddenError,
    );
  });

  it.each([
    [answer(422, "Unprocessable Entity", weaviateError("query cannot be empty")), "Weaviate returned 422 Unprocessable Entity"],
    [brokenBody(422, "Unprocessable Entity"), "Weaviate returned 422 Unprocessable Entity"],
    [answer(500, "Internal Server Error", null), "Weaviate returned 500 Internal Server Error"],
  ])("fails any other refusal with its status line", async (response, message) => {
    const failure = await ensureGraphqlAnswered(response).catch((error: unknown) => error);
    expect(failure).not.toBeInstanceOf(GraphqlOffError);
    expect((failure as Error).message).toBe(message);
  });

  it("passes a success on unread", async () => {
    const response = answer(200, "OK", '{"data":{}}');
    expect(await ensureGraphqlAnswered(response)).toBe(response);
    expect(response.bodyUsed).toBe(false);
  });
});

describe("ensureRestSearchAnswered", () => {
  it.each([
    [answer(404, "Not Found", frameworkError(404, "path /v1/search/A/bm25 was not found")), "This server's REST Search API has no keyword search."],
    [
      answer(422, "Unprocessable Entity", weaviateError("rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable")),
      NO_SEARCH_API_MESSAGE,
    ],
    [answer(404, "Not Found", weaviateError("could not find collection A in schema")), "Weaviate returned 404 Not Found"],
    [answer(400, "Bad Request", weaviateError("query must not be empty")), "Weaviate returned 400 Bad Request"],
    [brokenBody(404, "Not Found"), "Weaviate returned 404 Not Found"],
  ])("fails a refusal with the message for it", async (response, message) => {
    await expect(ensureRestSearchAnswered(response, "keyword")).rejects.toThrow(message);
  });

  it("passes a success on unread", async () => {
    const response = answer(200, "OK", '{"results":[]}');
    expect(await ensureRestSearchAnswered(response, "keyword")).toBe(response);
    expect(response.bodyUsed).toBe(false);
  });
});

describe("graphqlOffNote", () => {
  const schema = { classes: [] };
  const off = withAbsentRoad(NO_ROAD_MEMORY, schema, "graphql");
  it.each([
    ["found off on this connection", off, schema, GRAPHQL_OFF_GRPC_NOTE],
    ["found off with the gRPC API absent too", withAbsentRoad(off, schema, "grpc"), schema, GRAPHQL_OFF_NOTE],
    ["found off on an earlier connection", off, { classes: [] }, undefined],
    ["found off, then a failed connect", off, null, undefined],
    ["only the gRPC API found absent", withAbsentRoad(NO_ROAD_MEMORY, schema, "grpc"), schema, undefined],
    ["never found off", NO_ROAD_MEMORY, schema, undefined],
    ["not connected", NO_ROAD_MEMORY, null, undefined],
  ])("%s -> %s", (_, memory, now, expected) => {
    expect(graphqlOffNote(memory, now)).toBe(expected);
  });
});
