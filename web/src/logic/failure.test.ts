import { describe, expect, it } from "vitest";
import { TOO_DEEP, ensureOk, errorHint, failureMessage } from "./failure";

describe("errorHint", () => {
  it.each([
    ["Weaviate returned 401 Unauthorized", "Weaviate did not accept this API key."],
    ["Weaviate returned 401 ", "Weaviate did not accept this API key."],
    ["Weaviate returned 403 Forbidden", "This API key's role does not allow this action."],
    ["Weaviate returned 404 Not Found", undefined],
    ["Weaviate returned 4031 Odd", undefined],
    ["Failed to fetch", undefined],
    ["The server said: Weaviate returned 403 Forbidden", undefined],
  ])("%j", (message, hint) => {
    expect(errorHint(message)).toBe(hint);
  });

  it.each([
    ["Weaviate returned 500 Internal Server Error", "extract auth: unauthorized: invalid api key", "Weaviate did not accept this API key."],
    ["Weaviate returned 500 ", "anonymous access not enabled. Please authenticate", "Weaviate did not accept this API key."],
    ["Weaviate returned 500 Internal Server Error", 'tenant not found: "zz"', undefined],
    ["Weaviate returned 500 Internal Server Error", undefined, undefined],
    ["Weaviate returned 422 Unprocessable Entity", "invalid api key", undefined],
  ])("a refused key behind %j: %j", (message, detail, hint) => {
    expect(errorHint(message, detail)).toBe(hint);
  });
});

describe("ensureOk and failureMessage", () => {
  const refusal = (body: string | null, status = 422, statusText = "Unprocessable Entity") => new Response(body, { status, statusText });

  it.each([
    ["Weaviate's error list", refusal('{"error":[{"message":"invalid integer property \'wordCount\'"}]}'), "Weaviate returned 422 Unprocessable Entity\ninvalid integer property 'wordCount'"],
    ["the framework's message", refusal('{"code":401,"message":"unauthorized: invalid api key"}', 401, "Unauthorized"), "Weaviate returned 401 Unauthorized\nunauthorized: invalid api key"],
    ["no body", refusal(null, 404, "Not Found"), "Weaviate returned 404 Not Found"],
    ["a body that is not JSON", refusal("upstream connect error", 503, "Service Unavailable"), "Weaviate returned 503 Service Unavailable"],
  ])("fails an answer with %s with the status line and the reason it gives", async (_, response, text) => {
    const failure = await ensureOk(response).catch((error: unknown) => error);
    expect(failureMessage(failure, "Update failed")).toBe(text);
  });

  it("passes an answer in 200-299 on with its body unread", async () => {
    const response = new Response('{"a":1}', { status: 200 });
    expect(await ensureOk(response)).toBe(response);
    expect(response.bodyUsed).toBe(false);
  });

  it.each([
    [new Error("Failed to fetch"), "Failed to fetch"],
    [Object.assign(new Error("Weaviate returned 500 Internal Server Error"), { detail: "no tenant" }), "Weaviate returned 500 Internal Server Error\nno tenant"],
    [Object.assign(new Error("Weaviate returned 500 "), { detail: "" }), "Weaviate returned 500 "],
    [new Error(""), "Update failed"],
    ["a plain value", "Update failed"],
  ])("words %o", (failure, text) => {
    expect(failureMessage(failure, "Update failed")).toBe(text);
  });
});

describe("failureMessage", () => {
  // What the engine throws for JSON nested past its stack: this engine's own words, not made up here.
  function stackExhaustion(): unknown {
    let value: unknown = 0;
    for (let level = 0; level < 1_000_000; level++) value = [value];
    try {
      JSON.stringify(value);
    } catch (failure) {
      return failure;
    }
    throw new Error("the engine wrote a nesting of a million levels");
  }

  it.each([
    ["an error with a message", new Error("Weaviate returned 500 Internal Server Error"), "Weaviate returned 500 Internal Server Error"],
    ["an error without one", new Error(""), "fallback"],
    ["a plain value", "invalid args", "fallback"],
    ["a RangeError of another kind", new RangeError("Invalid array length"), "Invalid array length"],
    ["the stack running out on deep JSON", stackExhaustion(), TOO_DEEP],
  ])("%s", (_, failure, message) => {
    expect(failureMessage(failure, "fallback")).toBe(message);
  });
});
