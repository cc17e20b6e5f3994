import { describe, expect, it } from "vitest";
import { clusterCheckFailure } from "./cluster";
import { endpointHostOf, normalizeEndpoint } from "./endpoint";

const KEY_MISSING = "API key is required for Cluster connection type.";
const INCOMPLETE = "Cluster endpoint looks incomplete. Did you mean ...gcp.weaviate.cloud?";
const EXAMPLE = "You are using the example host. Replace it with your real cluster REST host from Weaviate Cloud.";
const CONSOLE = "Use your cluster REST endpoint host, not console.weaviate.cloud.";
const SUFFIX = "Cluster host must end with .weaviate.cloud and include your real cluster id and region.";
const PLAIN_HTTP = "Cluster connections use HTTPS. Write the cluster host alone or begin it with https://.";

function check(apiKey: string, endpointInput: string) {
  const baseUrl = normalizeEndpoint(endpointInput);
  return clusterCheckFailure({ apiKey, endpointInput, endpointHost: endpointHostOf(baseUrl), baseUrl });
}

describe("clusterCheckFailure", () => {
  it.each([
    // each check alone
    ["   ", "abc123.c0.europe-west3.gcp.weaviate.cloud", KEY_MISSING],
    ["k", "abc123.c0.us-east1.GC ", INCOMPLETE],
    ["k", "https://<cluster-id>.c0.<region>.gcp.weaviate.cloud", EXAMPLE],
    ["k", "https://abc123.gcp.weaviate.cloud/v1/region", EXAMPLE],
    ["k", "https://console.weaviate.cloud", CONSOLE],
    ["k", "http://localhost:8080", SUFFIX],
    ["k", "abc.weaviate.cloud.evil.example", SUFFIX],
    ["k", "weaviate.cloud", SUFFIX],
    ["k", "http://abc123.c0.europe-west3.gcp.weaviate.cloud", PLAIN_HTTP],
    ["k", " HTTP://abc123.c0.europe-west3.gcp.weaviate.cloud/ ", PLAIN_HTTP],
    // order: the first failing check wins
    ["", "https://console.weaviate.cloud", KEY_MISSING],
    ["k", "region.gc", INCOMPLETE],
    ["k", "console.weaviate.cloud/cluster-id", EXAMPLE],
    ["k", "http://localhost:8080", SUFFIX],
  ])("key %j, endpoint %j", (apiKey, endpointInput, message) => {
    expect(check(apiKey, endpointInput)).toBe(message);
  });

  it.each([
    "abc123.c0.europe-west3.gcp.weaviate.cloud",
    "https://ABC123.c0.us-east1.gcp.weaviate.cloud/",
    "HTTPS://abc123.c0.us-east1.gcp.weaviate.cloud",
  ])(
    "accepts the cluster host %s",
    (endpointInput) => {
      expect(check("key", endpointInput)).toBeNull();
    },
  );
});
