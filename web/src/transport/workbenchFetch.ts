// The one request function of the view: every database request passes through here.
import { bridgeRoute } from "./nativeBridge";
import { isBrowserExtension } from "./extension";

export type WorkbenchFetch = (target: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

function urlTextOf(target: RequestInfo | URL): string {
  if (typeof target === "string") return target;
  if (target instanceof URL) return target.href;
  return target.url;
}

export async function workbenchFetch(target: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const bridged = await bridgeRoute(urlTextOf(target), init);
  if (bridged) return bridged;
  try {
    return await fetch(target, init);
  } catch (failure) {
    // An extension page may lack the host's permission; that code loads only then.
    if (!isBrowserExtension()) throw failure;
    throw await (await import("./extensionAccess")).explainFailedRequest(urlTextOf(target), failure);
  }
}
