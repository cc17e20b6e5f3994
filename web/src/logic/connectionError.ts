// Words a failed connect for the user, with a hint at the likely cause.
import { CONNECT_FALLBACK, EXAMPLE_CLUSTER_HOST } from "../settings";
import { failureMessage, UntrustedCertificateError } from "./failure";

const UNTRUSTED_CERTIFICATE =
  "The server's certificate is not trusted (it is not signed by a public certificate authority).";

// The messages with which the common browser engines fail a fetch that never reached the server.
const NETWORK_FAILURE = /failed to fetch|load failed|networkerror/i;

interface ConnectionSetting {
  isCluster: boolean;
  desktop: boolean;
}

export function describeConnectionError(failure: unknown, { isCluster, desktop }: ConnectionSetting): string {
  const message = failureMessage(failure, CONNECT_FALLBACK);
  if (isCluster && message.includes("Weaviate returned 404")) {
    return (
      "Weaviate returned 404 Not Found. This usually means the cluster endpoint is incorrect. " +
      "Use your cluster REST host (example: " + EXAMPLE_CLUSTER_HOST + "), not the console URL."
    );
  }
  if (NETWORK_FAILURE.test(message)) {
    if (!isCluster) return "Failed to fetch. Check local endpoint and whether Weaviate is running.";
    if (desktop) return "Network request failed from desktop app. Verify cluster URL/API key and internet connectivity.";
    return (
      "Failed to fetch. This is usually a CORS restriction from the cluster origin policy. " +
      "Endpoint/key may be valid, but browser requests are blocked."
    );
  }
  return message;
}

// The line under the message where the failure's cause is known beyond its text; undefined otherwise.
export function connectionHintOf(failure: unknown): string | undefined {
  return failure instanceof UntrustedCertificateError ? UNTRUSTED_CERTIFICATE : undefined;
}
