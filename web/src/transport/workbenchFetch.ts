// The one request function of the view: every database request passes through here.
import { bridgeRoute } from "./nativeBridge";

export type WorkbenchFetch = (target: RequestInfo | URL, init?: RequestInit) => Promise<Response>;

function urlTextOf(target: RequestInfo | URL): string {
  if (typeof target === "string") return target;
  if (target instanceof URL) return target.href;
  return target.url;
}

export async function workbenchFetch(target: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const bridged = await bridgeRoute(urlTextOf(target), init);
  if (bridged) return bridged;
  return fetch(target, init);
}
