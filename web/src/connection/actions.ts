// Connecting: the connection type, the cluster checks, the schema request, and preparing the editors (and the tenants) for a
// class that becomes current.
import type { ClassRecord, ConnectionType, SchemaDocument } from "../types";
import { CLOUD_DOMAIN_SUFFIX, CONNECT_BOUND_MS, DEFAULT_ENDPOINT } from "../settings";
import { endpointOf, type ConnectedEndpoint } from "../logic/connectedEndpoint";
import { UNKNOWN_RIGHTS } from "../logic/keyRights";
import { keyRightsFor, serverVersionOf } from "./serverFacts";
import type { ActionContext } from "../view";
import { clusterCheckFailure } from "../logic/cluster";
import { connectionHintOf, describeConnectionError } from "../logic/connectionError";
import { ensureOk } from "../logic/failure";
import { classesOf, className } from "../logic/schema";
import type { ConnectionActions } from "./area";
import { showSchema } from "../schema/area";
import { openOverview } from "../navigation/area";
import { startInsertFor } from "../insert/area";
import { startGraphqlFor } from "../consoles/area";
import { forgetClassFilters } from "../objects/area";

function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function createConnectionActions(ctx: ActionContext): ConnectionActions {
  const { set } = ctx;

  function resetClassWorkspace(cls: ClassRecord): void {
    startInsertFor(set.insert, ctx.get().insert.insertMode, cls);
    startGraphqlFor(set.consoles, cls);
    forgetClassFilters(set.objects);
    void ctx.actions().loadTenants(cls);
  }

  // The fields' endpoint, checked in cluster mode; the schema within the connect's bound.
  async function loadSchema(endpoint: ConnectedEndpoint, signal: AbortSignal): Promise<SchemaDocument> {
    const { connection } = ctx.get();
    if (endpoint.isCluster) {
      // The fields' own endpoint, not the connection's.
      const problem = clusterCheckFailure({ ...connection, ...endpoint });
      if (problem !== null) throw new Error(problem);
    }
    const target = connection.targetClass.trim();
    const url = endpoint.baseUrl + "/v1/schema" + (target === "" ? "" : "/" + encodeURIComponent(target));
    const response = await ensureOk(
      await ctx.fetch(url, { method: "GET", headers: endpoint.authHeaders, timeoutMs: CONNECT_BOUND_MS, signal }),
    );
    const document: unknown = await response.json();
    // Anything but a JSON object would leave the view looking idle after a "successful" connect.
    if (!isJsonObject(document)) throw new Error("Weaviate returned no schema document");
    return target === "" ? document : { classes: [document as ClassRecord] };
  }

  // The attempt under way, which Cancel ends.
  let attempt: AbortController | null = null;

  async function connect(): Promise<void> {
    const endpoint = endpointOf(ctx.get().connection);
    // A reload may start while an attempt runs; the earlier answer must not land over the later one.
    attempt?.abort();
    const current = new AbortController();
    attempt = current;
    set.connection.setConnecting(true);
    set.connection.setConnectionError("");
    set.connection.setConnectionHint("");
    set.connection.setAttemptWithKey(endpoint.authHeaders.Authorization !== undefined);
    try {
      const schema = await loadSchema(endpoint, current.signal);
      if (current.signal.aborted) return;
      const first = classesOf(schema)[0];
      set.connection.setConnected(endpoint);
      set.connection.setUnreachable(false);
      forgetServer();
      showSchema(set.schema, schema, first ? className(first) : "");
      openOverview(set.navigation);
      if (first) resetClassWorkspace(first);
      void learnServer(endpoint, first !== undefined);
    } catch (failure) {
      // A cancelled attempt leaves everything as it was.
      if (current.signal.aborted) return;
      showSchema(set.schema, null, "");
      set.connection.setConnected(null);
      forgetServer();
      set.connection.setConnectionError(describeConnectionError(failure, { isCluster: endpoint.isCluster, desktop: ctx.isDesktopHost() }));
      set.connection.setConnectionHint(connectionHintOf(failure) ?? "");
    } finally {
      if (attempt === current) {
        attempt = null;
        set.connection.setConnecting(false);
      }
    }
  }

  // What the previous connection taught about its server; learnServer fills it in again for a new one.
  function forgetServer(): void {
    set.connection.setServerVersion("");
    set.connection.setKeyRights(UNKNOWN_RIGHTS);
  }

  function cancelConnect(): void {
    attempt?.abort();
  }

  // Written only while the connection is still the one they were asked for.
  async function learnServer(endpoint: ConnectedEndpoint, sawClasses: boolean): Promise<void> {
    const still = () => ctx.get().connection.connected === endpoint;
    // One after the other: one connection of the server's is enough for them.
    const version = await serverVersionOf(ctx.fetch, endpoint);
    if (still()) set.connection.setServerVersion(version);
    const rights = await keyRightsFor(ctx.fetch, endpoint, sawClasses);
    if (still()) set.connection.setKeyRights(rights);
  }

  function chooseConnectionType(type: ConnectionType): void {
    set.connection.setConnectionType(type);
    if (type === "local") {
      set.connection.setEndpointInput((typed) =>
        typed.trim() === "" || typed.includes(CLOUD_DOMAIN_SUFFIX) ? DEFAULT_ENDPOINT : typed,
      );
    }
  }

  return { chooseConnectionType, connect, cancelConnect, resetClassWorkspace };
}
