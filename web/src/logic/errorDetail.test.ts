import { describe, expect, it } from "vitest";
import { errorDetailOf, splitDetail, withDetail } from "./errorDetail";

const TYPED =
  "invalid integer property 'wordCount' on class 'Article': requires an integer, the given value is 'many'";

describe("errorDetailOf", () => {
  it.each([
    ["Weaviate's error list", JSON.stringify({ error: [{ message: TYPED }] }), TYPED],
    ["an error list of two", JSON.stringify({ error: [{ message: "one" }, { message: "two" }] }), "one; two"],
    ["GraphQL errors", JSON.stringify({ errors: [{ message: "Cannot query field \"x\"", locations: [{ line: 1 }] }] }), 'Cannot query field "x"'],
    ["the framework's message", '{"code":401,"message": "anonymous access not enabled. Please authenticate" }', "anonymous access not enabled. Please authenticate"],
    ["a usage limit", JSON.stringify({ errorCode: "USAGE_LIMIT_EXCEEDED", limit: "collections", value: 1, message: "limit reached" }), "limit reached"],
    ["messages that are not text, or blank", JSON.stringify({ error: [{ message: 5 }, { message: "  " }, "x", null] }), undefined],
    ["an empty body", "", undefined],
    ["plain text", "Not Found\n", undefined],
    ["an HTML page", "<html><body>502 Bad Gateway</body></html>", undefined],
    ["JSON that is no record", '["error"]', undefined],
    ["a record without messages", '{"classes":[]}', undefined],
    ["the internal wrapper", JSON.stringify({ error: [{ message: "msg:bad request code:400 err:" + TYPED }] }), "bad request: " + TYPED],
    ["the wrapper of a role's refusal, its text twice", JSON.stringify({ error: [{ message: "msg:rbac: forbidden code:403 err:rbac: forbidden" }] }), "rbac: forbidden"],
    ["a message with markup, kept as text", JSON.stringify({ message: "<b>bold</b>" }), "<b>bold</b>"],
  ])("%s", (_, body, detail) => {
    expect(errorDetailOf(body)).toBe(detail);
  });

  it("cuts a long reason to 500 characters ending in …", () => {
    const detail = errorDetailOf(JSON.stringify({ error: [{ message: "x".repeat(100_000) }] }))!;
    expect(detail).toHaveLength(500);
    expect(detail.endsWith("x…")).toBe(true);
  });

  it("keeps a reason of exactly 500 characters whole", () => {
    expect(errorDetailOf(JSON.stringify({ message: "y".repeat(500) }))).toBe("y".repeat(500));
  });

  it("does not parse a body of many megabytes", () => {
    expect(errorDetailOf(JSON.stringify({ message: "z".repeat(3 << 20) }))).toBeUndefined();
  });
});

describe("withDetail and splitDetail", () => {
  it.each([
    ["Weaviate returned 422 Unprocessable Entity", TYPED],
    ["Weaviate returned 500 ", "line one\nline two"],
    ["Failed to fetch", undefined],
  ])("%j with %j comes apart again", (message, detail) => {
    expect(splitDetail(withDetail(message, detail))).toStrictEqual({ message, detail });
  });
});
