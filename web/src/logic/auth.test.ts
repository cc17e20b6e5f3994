import { describe, expect, it } from "vitest";
import { buildAuthHeaders } from "./auth";

describe("buildAuthHeaders", () => {
  it.each([
    [true, "secret", { Authorization: "Bearer secret", "X-Weaviate-Api-Key": "secret" }],
    [true, "  padded key ", { Authorization: "Bearer padded key", "X-Weaviate-Api-Key": "padded key" }],
    [true, "   ", {}],
    [true, "", {}],
    [false, "secret", {}],
  ])("cluster=%s, key %j", (isCluster, key, expected) => {
    expect(buildAuthHeaders(isCluster, key)).toStrictEqual(expected);
  });
});
