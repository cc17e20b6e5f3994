// Turns the typed Connection URI into the base URL that every request path is appended to.
import { DEFAULT_ENDPOINT } from "../settings";

const HAS_SCHEME = /^https?:\/\//i;
const BARE_LOOPBACK = /^(localhost|127\.0\.0\.1|\[::1\])(:\d+)?$/i;
const API_PATHS = ["/v1/schema", "/v1/objects", "/v1/batch/objects", "/v1/graphql", "/v1"];

export function normalizeEndpoint(endpointInput: string): string {
  const typed = endpointInput.trim();
  if (typed === "") return DEFAULT_ENDPOINT;
  let url = HAS_SCHEME.test(typed) ? typed : (BARE_LOOPBACK.test(typed) ? "http://" : "https://") + typed;
  if (url.endsWith("/")) url = url.slice(0, -1);
  const lower = url.toLowerCase();
  const apiPath = API_PATHS.find((path) => lower.endsWith(path));
  return apiPath ? url.slice(0, url.length - apiPath.length) : url;
}

// Lower-case host name of the base URL ("[::1]" keeps its brackets); empty when it does not parse.
export function endpointHostOf(baseUrl: string): string {
  try {
    return new URL(baseUrl).hostname.toLowerCase();
  } catch {
    return "";
  }
}
