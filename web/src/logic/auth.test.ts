import { describe, expect, it } from "vitest";
import { buildAuthHeaders } from "./auth";
import { endpointOf, fieldsPending, type ConnectionFields } from "./connectedEndpoint";

describe("buildAuthHeaders", () => {
  it.each([
    ["secret", { Authorization: "Bearer secret", "X-Weaviate-Api-Key": "secret" }],
    ["  padded key ", { Authorization: "Bearer padded key", "X-Weaviate-Api-Key": "padded key" }],
    ["   ", {}],
    ["", {}],
  ])("key %j", (key, expected) => {
    expect(buildAuthHeaders(key)).toStrictEqual(expected);
  });
});

describe("endpointOf", () => {
  it.each([
    [{ endpointInput: "localhost:8080", connectionType: "local", apiKey: "" }, { isCluster: false, baseUrl: "http://localhost:8080", endpointHost: "localhost", authHeaders: {} }],
    [
      { endpointInput: "https://weaviate.example.org/v1", connectionType: "local", apiKey: "k" },
      { isCluster: false, baseUrl: "https://weaviate.example.org", endpointHost: "weaviate.example.org", authHeaders: { Authorization: "Bearer k", "X-Weaviate-Api-Key": "k" } },
    ],
    [
      { endpointInput: "abc.c0.europe-west3.gcp.weaviate.cloud", connectionType: "cluster", apiKey: " k " },
      { isCluster: true, baseUrl: "https://abc.c0.europe-west3.gcp.weaviate.cloud", endpointHost: "abc.c0.europe-west3.gcp.weaviate.cloud", authHeaders: { Authorization: "Bearer k", "X-Weaviate-Api-Key": "k" } },
    ],
  ] as const)("%o", (fields, endpoint) => {
    expect(endpointOf(fields)).toStrictEqual(endpoint);
  });
});

describe("fieldsPending", () => {
  const FIELDS: ConnectionFields = { endpointInput: "http://localhost:8080", connectionType: "local", apiKey: "k" };
  const connected = endpointOf(FIELDS);
  it.each([
    ["the fields as connected", FIELDS, false],
    ["the same endpoint written otherwise", { ...FIELDS, endpointInput: " localhost:8080 " }, false],
    ["the same key with blanks", { ...FIELDS, apiKey: " k " }, false],
    ["another endpoint", { ...FIELDS, endpointInput: "http://localhost:8081" }, true],
    ["another key", { ...FIELDS, apiKey: "k2" }, true],
    ["no key", { ...FIELDS, apiKey: "" }, true],
    ["the other connection type", { ...FIELDS, connectionType: "cluster" }, true],
  ] as const)("%s: %s", (_, fields, pending) => {
    expect(fieldsPending(fields, connected)).toBe(pending);
  });

  it("is never pending before a connection", () => {
    expect(fieldsPending({ ...FIELDS, apiKey: "other" }, null)).toBe(false);
  });
});
