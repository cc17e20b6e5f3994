// What a new connection learns about its server once the schema is there: its version (GET /v1/meta)
// and what the key may do (GET /v1/users/own-info). Each is asked once per connect; a server that does
// not answer one (an older one without own-info, a 401 there) leaves it unknown, which changes nothing.
import type { ConnectedEndpoint } from "../logic/connectedEndpoint";
import { keyRightsOf, UNKNOWN_RIGHTS, type KeyRights } from "../logic/keyRights";
import { memberOf } from "../logic/records";
import type { WorkbenchFetch } from "../transport/workbenchFetch";

async function readJson(fetch: WorkbenchFetch, endpoint: ConnectedEndpoint, path: string): Promise<unknown> {
  const response = await fetch(endpoint.baseUrl + path, { method: "GET", headers: endpoint.authHeaders });
  return response.ok ? response.json() : undefined;
}

export async function serverVersionOf(fetch: WorkbenchFetch, endpoint: ConnectedEndpoint): Promise<string> {
  const version = memberOf(await readJson(fetch, endpoint, "/v1/meta").catch(() => undefined), "version");
  return typeof version === "string" ? version : "";
}

// A key without roles reads as unknown rights (own-info says the same when role-based access is off).
// Where it sees no class at all, one question tells the two apart: with role-based access the server
// refuses the read of every collection ("*") with 403, without it answers 404 for that name.
export async function keyRightsFor(fetch: WorkbenchFetch, endpoint: ConnectedEndpoint, sawClasses: boolean): Promise<KeyRights> {
  const rights = keyRightsOf(await readJson(fetch, endpoint, "/v1/users/own-info").catch(() => undefined));
  if (rights.known || !rights.roleless || sawClasses) return rights;
  const probe = await fetch(endpoint.baseUrl + "/v1/schema/*", { method: "GET", headers: endpoint.authHeaders }).catch(() => undefined);
  return probe?.status === 403 ? { known: true, grants: [] } : UNKNOWN_RIGHTS;
}
