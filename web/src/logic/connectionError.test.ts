import { describe, expect, it } from "vitest";
import { connectionHintOf, describeConnectionError } from "./connectionError";
import { UntrustedCertificateError } from "./failure";

const CLUSTER_404 =
  "Weaviate returned 404 Not Found. This usually means the cluster endpoint is incorrect. Use your cluster REST host " +
  "(example: https://<cluster-id>.c0.<region>.gcp.weaviate.cloud), not the console URL.";
const DESKTOP = "Network request failed from desktop app. Verify cluster URL/API key and internet connectivity.";
const CORS =
  "Failed to fetch. This is usually a CORS restriction from the cluster origin policy. Endpoint/key may be valid, " +
  "but browser requests are blocked.";
const LOCAL = "Failed to fetch. Check local endpoint and whether Weaviate is running.";

describe("describeConnectionError", () => {
  it.each([
    [new Error("Weaviate returned 404 Not Found"), true, false, CLUSTER_404],
    [new Error("Weaviate returned 404 "), true, true, CLUSTER_404],
    [new Error("Weaviate returned 404 Not Found"), false, false, "Weaviate returned 404 Not Found"],
    [new TypeError("Failed to fetch"), true, true, DESKTOP],
    [new TypeError("Load failed"), true, false, CORS],
    [new TypeError("NetworkError when attempting to fetch resource."), false, true, LOCAL],
    [new TypeError("FAILED TO FETCH"), false, false, LOCAL],
    [new Error("Weaviate returned 401 Unauthorized"), true, false, "Weaviate returned 401 Unauthorized"],
    [new SyntaxError("Unexpected token < in JSON at position 0"), false, false, "Unexpected token < in JSON at position 0"],
    // bridge failures carry their own text and match no network row
    [new Error("could not send the request to https://x.weaviate.cloud/v1/schema"), true, true,
      "could not send the request to https://x.weaviate.cloud/v1/schema"],
    // a plain value (a refused host command) has no message of its own
    ["Invalid args `request` for command `native_http_fetch`", true, true, "Unable to connect to Weaviate"],
    [undefined, false, false, "Unable to connect to Weaviate"],
  ])("%o (cluster=%s, desktop=%s)", (failure, isCluster, desktop, text) => {
    expect(describeConnectionError(failure, { isCluster, desktop })).toBe(text);
  });
});

describe("connectionHintOf", () => {
  const SENT = "sending the request failed for url (https://db.example/v1/schema)";
  it.each([
    [new UntrustedCertificateError(SENT), "The server's certificate is not trusted (it is not signed by a public certificate authority)."],
    [new Error(SENT), undefined],
    [new TypeError("Failed to fetch"), undefined],
    [SENT, undefined],
  ])("%o", (failure, hint) => {
    expect(connectionHintOf(failure)).toBe(hint);
  });

  it("leaves the host's text as the message, in either mode", () => {
    for (const isCluster of [false, true]) {
      expect(describeConnectionError(new UntrustedCertificateError(SENT), { isCluster, desktop: true })).toBe(SENT);
    }
  });
});
