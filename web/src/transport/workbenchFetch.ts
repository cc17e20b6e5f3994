// The one request function of the view: every database request passes through here. Each request has
// a time bound that runs from sending to the last byte of the answer, and may be cancelled by its
// caller's signal; either way the request ends at once with the abort's reason.
import { REQUEST_BOUND_MS } from "../settings";
import { bridgeRoute, needsNativeBridge, RedirectRefused, StatusLineError } from "./nativeBridge";
import { isBrowserExtension } from "./extension";
import { startBound } from "./requestBound";

export interface WorkbenchRequestInit extends RequestInit {
  // The bound in milliseconds; REQUEST_BOUND_MS when absent.
  timeoutMs?: number;
  // No answer to this request says nothing of the connection: the browser may refuse it before it is
  // sent (a road the server's CORS rules do not allow), while the server answers every other.
  untold?: boolean;
}

export type WorkbenchFetch = (target: RequestInfo | URL, init?: WorkbenchRequestInit) => Promise<Response>;

// How a request ended: with an answer of the server (whatever its status), without one (a network
// failure, the time bound), or cancelled by its caller.
export type RequestOutcome = "answered" | "no-answer" | "cancelled";
type OutcomeListener = (url: string, outcome: RequestOutcome) => void;

const STATUSES_WITHOUT_BODY = new Set([204, 205, 304]);

function urlTextOf(target: RequestInfo | URL): string {
  if (typeof target === "string") return target;
  if (target instanceof URL) return target.href;
  return target.url;
}

const REDIRECT_REFUSED = "The server answered with a redirect, which the workbench does not follow.";

export async function workbenchFetch(
  target: RequestInfo | URL,
  init: WorkbenchRequestInit = {},
  onOutcome?: OutcomeListener,
): Promise<Response> {
  const { timeoutMs = REQUEST_BOUND_MS, signal, untold = false, ...options } = init;
  const url = urlTextOf(target);
  const bound = startBound(timeoutMs, signal);
  try {
    // A request the page sends itself goes out before this returns: a caller that reads ahead does
    // its other work meanwhile, and that work must not hold the request back.
    const bridged = needsNativeBridge(url) ? await bound.settle(bridgeRoute(url, { ...options, timeoutMs, signal: bound.signal })) : undefined;
    const response = bridged ?? (await bound.settle(wholeAnswer(target, { ...options, signal: bound.signal })));
    onOutcome?.(url, "answered");
    return response;
  } catch (failure) {
    const answered = failure instanceof StatusLineError || failure instanceof RedirectRefused;
    if (answered || !untold) onOutcome?.(url, signal?.aborted ? "cancelled" : answered ? "answered" : "no-answer");
    throw failure;
  } finally {
    bound.end();
  }
}

// The page's own fetch, its body read to the end before the answer counts as arrived.
async function wholeAnswer(target: RequestInfo | URL, init: RequestInit): Promise<Response> {
  let response: Response;
  try {
    // Weaviate never redirects; a redirect would carry the key and the body to whatever it names (another
    // server on this machine, say). "manual" stops at the first answer and still lets it be told apart.
    response = await fetch(target, { ...init, redirect: "manual" });
  } catch (failure) {
    // An extension page may lack the host's permission; that code loads only then.
    if (!isBrowserExtension()) throw failure;
    throw await (await import("./extensionAccess")).explainFailedRequest(urlTextOf(target), failure);
  }
  if (response.type === "opaqueredirect") throw new RedirectRefused(REDIRECT_REFUSED);
  const body = STATUSES_WITHOUT_BODY.has(response.status) ? null : await response.arrayBuffer();
  return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
}
