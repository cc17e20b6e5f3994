// A request as a curl command line for a POSIX shell. The API key is never written: the shell reads it
// from $WEAVIATE_API_KEY.
import type { HeaderRecord } from "../types";
import { buildAuthHeaders } from "./auth";

export const KEY_VARIABLE = "$WEAVIATE_API_KEY";

// Single quotes keep everything literal ($, backticks, backslashes, newlines); a single quote closes
// the quoting, is escaped, and reopens it.
export function shellQuote(text: string): string {
  return "'" + text.replaceAll("'", "'\\''") + "'";
}

// As shellQuote, except that the key variable stays outside the quotes, in double quotes, so the shell
// expands it.
function quoteWithKey(text: string): string {
  return text
    .split(KEY_VARIABLE)
    .map((part) => (part === "" ? "" : shellQuote(part)))
    .join('"' + KEY_VARIABLE + '"');
}

// The connection's auth headers as curl sends them: the same headers, the variable in place of the key.
export function curlAuthHeaders(authHeaders: HeaderRecord): HeaderRecord {
  return buildAuthHeaders(authHeaders.Authorization === undefined ? "" : KEY_VARIABLE);
}

export interface CurlRequest {
  method: string;
  url: string;
  headers: HeaderRecord;
  body?: string;
}

export function curlCommand(request: CurlRequest): string {
  // --globoff: brackets and braces in a URL (a class named Article[1-5]) are text, not curl's ranges.
  const words = ["curl", "--globoff"];
  if (request.method === "HEAD") words.push("--head");
  else if (request.method !== "GET") words.push("-X", request.method);
  words.push(shellQuote(request.url));
  for (const [name, value] of Object.entries(request.headers)) words.push("-H", quoteWithKey(name + ": " + value));
  if (request.body !== undefined) words.push("--data-raw", shellQuote(request.body));
  return words.join(" ");
}
