// The bridge route: inside the desktop host, HTTPS requests to hosts that are not loopback are carried
// out by the host's native_http_fetch command, so that a cluster's origin policy cannot refuse them.
import type { HeaderRecord } from "../types";
import { UntrustedCertificateError } from "../logic/failure";
import { loadHostInvoke, type HostInvoke } from "./hostInvoke";

const STATUSES_WITHOUT_BODY = new Set([204, 205, 304]);

// Decided on the parsed host, never on the text: localhost.example.weaviate.cloud or 127.0.0.1.nip.io
// are other machines. The parser has already lower-cased the name and written IPv4 in dotted form.
function isLoopbackHost(hostname: string): boolean {
  return hostname === "localhost" || hostname === "[::1]" || /^127\.\d+\.\d+\.\d+$/.test(hostname);
}

export function needsNativeBridge(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  return parsed.protocol === "https:" && !isLoopbackHost(parsed.hostname);
}

export function toHeaderRecord(headers: HeadersInit | null | undefined): HeaderRecord {
  const record: HeaderRecord = {};
  if (headers == null) return record;
  if (typeof Headers !== "undefined" && headers instanceof Headers) {
    headers.forEach((value, name) => {
      record[name] = value;
    });
  } else if (Array.isArray(headers)) {
    for (const [name, value] of headers) record[name] = value;
  } else {
    for (const [name, value] of Object.entries(headers)) record[name] = String(value);
  }
  return record;
}

export function toBodyString(body: BodyInit | null | undefined): string | undefined {
  if (body == null) return undefined;
  if (typeof body === "string") return body;
  if (body instanceof ArrayBuffer) return new TextDecoder().decode(body);
  if (ArrayBuffer.isView(body)) return new TextDecoder().decode(body);
  return String(body);
}

interface NativeHttpRequest {
  url: string;
  method: string;
  headers: HeaderRecord;
  body?: string;
  // The whole call's deadline; the host ends the call with its usual failure when it passes.
  timeoutMs?: number;
}

// A final status that no browser response can carry: an answer all the same, but a failed one.
export class StatusLineError extends Error {}

// A redirect is an answer of the server, though one the workbench refuses (the page never follows one,
// the host only along its rules).
export class RedirectRefused extends Error {}

// How the host's failure text begins when it would not follow a redirect; it carries no errorKind for it.
const HOST_REDIRECT_FAILED = "following a redirect failed";

interface NativeHttpResponse {
  ok?: boolean;
  status: number;
  statusText?: string;
  headers?: HeaderRecord;
  body?: string;
  error?: string;
  // Beside a failure's text, where the host tells its cause apart: "certificate" for a server whose
  // certificate no trusted root signed.
  errorKind?: string;
}

// Resolves to the response when the route takes the request, to undefined when the page's own fetch
// should make it. A failed invoke rejects with the host's value unchanged (as a rule a plain text).
export async function bridgeRoute(
  url: string,
  init: (RequestInit & { timeoutMs?: number }) | undefined,
  loadInvoke: () => Promise<HostInvoke | undefined> = loadHostInvoke,
): Promise<Response | undefined> {
  if (!needsNativeBridge(url)) return undefined;
  const invoke = await loadInvoke();
  if (!invoke) return undefined;
  // The host sends what it is handed and cannot be called back: a request cancelled by now stays unsent.
  init?.signal?.throwIfAborted();
  const request: NativeHttpRequest = {
    url,
    method: init?.method ?? "GET",
    headers: toHeaderRecord(init?.headers),
  };
  const body = toBodyString(init?.body);
  if (body !== undefined) request.body = body;
  if (init?.timeoutMs !== undefined) request.timeoutMs = init.timeoutMs;
  const result = (await invoke("native_http_fetch", { request })) as NativeHttpResponse | null;
  if (typeof result !== "object" || result === null) throw new Error("native_http_fetch returned no result");
  if (typeof result.error === "string" && result.error !== "") {
    if (result.errorKind === "certificate") throw new UntrustedCertificateError(result.error);
    if (result.error.startsWith(HOST_REDIRECT_FAILED)) throw new RedirectRefused(result.error);
    throw new Error(result.error);
  }
  const status = result.status;
  const statusText = result.statusText ?? "";
  // A browser Response only admits 200-599. Any other final status is no success either, so it fails
  // the way every action words a status outside 200-299, instead of with the constructor's complaint.
  if (!(status >= 200 && status <= 599)) throw new StatusLineError("Weaviate returned " + status + " " + statusText);
  return new Response(STATUSES_WITHOUT_BODY.has(status) ? null : (result.body ?? ""), {
    status,
    statusText,
    headers: responseHeaders(result.headers),
  });
}

// A header the browser's Headers refuses (a name with a blank, say) is left out rather than failing
// the whole request.
function responseHeaders(record: HeaderRecord | undefined): Headers {
  const headers = new Headers();
  for (const [name, value] of Object.entries(record ?? {})) {
    try {
      headers.append(name, value);
    } catch {
      // not representable in a browser response
    }
  }
  return headers;
}
