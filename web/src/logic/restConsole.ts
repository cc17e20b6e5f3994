// The REST console's request and answer: what goes out for a method, a path and a body text, and how
// the answer reads (status line, size, body).
import type { HeaderRecord } from "../types";
import { compactJson, prettyJson } from "./prettyJson";

export const REST_METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD"] as const;
export type RestMethod = (typeof REST_METHODS)[number];

export const REST_FALLBACK = "Unable to send the request";

export function methodTakesBody(method: RestMethod): boolean {
  return method === "POST" || method === "PUT" || method === "PATCH";
}

export interface RestRequest {
  method: RestMethod;
  url: string;
  headers: HeaderRecord;
  body?: string;
}

// A request to send, or why none can be.
export type RestRequestPlan = { request: RestRequest } | { refusal: string };

// The body is checked and sent compactly; a method without a body ignores the editor.
export function buildRestRequest(
  method: RestMethod,
  path: string,
  bodyText: string,
  baseUrl: string,
  authHeaders: HeaderRecord,
): RestRequestPlan {
  if (!path.startsWith("/")) return { refusal: 'The path must begin with "/".' };
  const url = baseUrl + path;
  if (!methodTakesBody(method)) return { request: { method, url, headers: { ...authHeaders } } };
  let parsed: unknown;
  try {
    parsed = JSON.parse(bodyText);
  } catch (failure) {
    return { refusal: "Body is not valid JSON: " + (failure as Error).message };
  }
  const headers = { "Content-Type": "application/json", ...authHeaders };
  return { request: { method, url, headers, body: compactJson(parsed) } };
}

export interface RestAnswer {
  status: number;
  statusText: string;
  headers: readonly (readonly [string, string])[];
  body: string;
  bytes: number;
  elapsedMs: number;
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return bytes + " B";
  if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1) + " KB";
  return (bytes / (1024 * 1024)).toFixed(1) + " MB";
}

// "200 OK · 35 ms · 1.2 KB"; a status without its text (HTTP/2) stands alone.
export function statusLine(answer: RestAnswer): string {
  const status = [answer.status, answer.statusText].filter((part) => part !== "").join(" ");
  return status + " · " + Math.round(answer.elapsedMs) + " ms · " + formatSize(answer.bytes);
}

// The console shows every answer's body; outside 200-299 it also says so, in the other tabs' words.
export function refusalOf(answer: RestAnswer): string {
  if (answer.status >= 200 && answer.status <= 299) return "";
  return "Weaviate returned " + answer.status + " " + answer.statusText;
}

// Pretty-printed when it is JSON, else as it came.
export function responseText(body: string): string {
  try {
    return prettyJson(JSON.parse(body));
  } catch {
    return body;
  }
}
