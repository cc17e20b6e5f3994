import { describe, expect, it } from "vitest";
import { errorHint } from "./failure";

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
});
