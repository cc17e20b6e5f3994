import type { HeaderRecord } from "../types";

// Cluster connections authenticate with the key in both headers Weaviate Cloud accepts; local ones send nothing.
export function buildAuthHeaders(isCluster: boolean, apiKey: string): HeaderRecord {
  const key = apiKey.trim();
  if (!isCluster || key === "") return {};
  return { Authorization: "Bearer " + key, "X-Weaviate-Api-Key": key };
}
