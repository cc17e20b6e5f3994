// Connecting: the connection type, the cluster checks, the schema request, and preparing the editors (and the tenants) for a
// class that becomes current.
import type { ClassRecord, ConnectionType, SchemaDocument } from "../types";
import { CLOUD_DOMAIN_SUFFIX, CONNECT_BOUND_MS, DEFAULT_ENDPOINT } from "../settings";
import type { ActionContext } from "../view";
import { clusterCheckFailure } from "../logic/cluster";
import { describeConnectionError } from "../logic/connectionError";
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

  async function loadSchema(): Promise<SchemaDocument> {
    const view = ctx.get();
    if (view.connection.isCluster) {
      const problem = clusterCheckFailure(view.connection);
      if (problem !== null) throw new Error(problem);
    }
    const target = view.connection.targetClass.trim();
    const url = view.connection.baseUrl + "/v1/schema" + (target === "" ? "" : "/" + encodeURIComponent(target));
    const response = await ensureOk(await ctx.fetch(url, { method: "GET", headers: view.connection.authHeaders, timeoutMs: CONNECT_BOUND_MS }));
    const document: unknown = await response.json();
    // Anything but a JSON object would leave the view looking idle after a "successful" connect.
    if (!isJsonObject(document)) throw new Error("Weaviate returned no schema document");
    return target === "" ? document : { classes: [document as ClassRecord] };
  }

  async function connect(): Promise<void> {
    const { isCluster } = ctx.get().connection;
    set.connection.setConnecting(true);
    set.connection.setConnectionError("");
    try {
      const schema = await loadSchema();
      const first = classesOf(schema)[0];
      showSchema(set.schema, schema, first ? className(first) : "");
      openOverview(set.navigation);
      if (first) resetClassWorkspace(first);
    } catch (failure) {
      showSchema(set.schema, null, "");
      set.connection.setConnectionError(describeConnectionError(failure, { isCluster, desktop: ctx.isDesktopHost() }));
    } finally {
      set.connection.setConnecting(false);
    }
  }

  function chooseConnectionType(type: ConnectionType): void {
    set.connection.setConnectionType(type);
    if (type === "local") {
      set.connection.setEndpointInput((typed) =>
        typed.trim() === "" || typed.includes(CLOUD_DOMAIN_SUFFIX) ? DEFAULT_ENDPOINT : typed,
      );
    }
  }

  return { chooseConnectionType, connect, resetClassWorkspace };
}
