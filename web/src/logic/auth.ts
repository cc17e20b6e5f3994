import type { HeaderRecord } from "../types";

// A key, in either connection type, goes in both headers Weaviate accepts: Authorization (read by the
// server for API keys and identity-provider tokens) and X-Weaviate-Api-Key (Weaviate Cloud's own). No
// key sends nothing: a server without authentication refuses any Authorization header.
export function buildAuthHeaders(apiKey: string): HeaderRecord {
  const key = apiKey.trim();
  if (key === "") return {};
  return { Authorization: "Bearer " + key, "X-Weaviate-Api-Key": key };
}
