// Catches the usual mistakes with a cloud cluster address before any request is made.
import { CLOUD_DOMAIN_SUFFIX, CLUSTER_HOST_TAIL, CONSOLE_HOST } from "../settings";

export interface ClusterCheckInput {
  apiKey: string;
  endpointInput: string;
  endpointHost: string;
  baseUrl: string;
}

// The message of the first check that fails, or null when the cluster settings look usable.
// The console check precedes the suffix check because the console host itself ends with the suffix.
export function clusterCheckFailure({ apiKey, endpointInput, endpointHost, baseUrl }: ClusterCheckInput): string | null {
  const typed = endpointInput.trim().toLowerCase();
  if (apiKey.trim() === "") return "API key is required for Cluster connection type.";
  if (typed.endsWith(".gc")) return "Cluster endpoint looks incomplete. Did you mean ..." + CLUSTER_HOST_TAIL + "?";
  if (typed.includes("cluster-id") || typed.includes("region")) {
    return "You are using the example host. Replace it with your real cluster REST host from Weaviate Cloud.";
  }
  if (endpointHost === CONSOLE_HOST) return "Use your cluster REST endpoint host, not " + CONSOLE_HOST + ".";
  if (!endpointHost.endsWith("." + CLOUD_DOMAIN_SUFFIX)) {
    return "Cluster host must end with ." + CLOUD_DOMAIN_SUFFIX + " and include your real cluster id and region.";
  }
  // The key travels in two headers: over plain http anyone on the way could read it.
  if (!/^https:\/\//i.test(baseUrl)) {
    return "Cluster connections use HTTPS. Write the cluster host alone or begin it with https://.";
  }
  return null;
}
