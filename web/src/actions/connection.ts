// Connecting: the cluster checks, the schema request, and preparing the editors (and the tenants) for a
// class that becomes current.
import type { ClassRecord, SchemaDocument } from "../types";
import type { ActionContext } from "../view";
import { clusterCheckFailure } from "../logic/cluster";
import { describeConnectionError } from "../logic/connectionError";
import { ensureOk } from "../logic/failure";
import { buildInsertTemplate } from "../logic/insertTemplate";
import { buildDefaultGraphqlQuery } from "../logic/graphqlQuery";
import { classesOf, className } from "../logic/schema";
import { CONNECT_BOUND_MS } from "../settings";

export interface ConnectionActions {
  connect(): Promise<void>;
  resetClassWorkspace(cls: ClassRecord): void;
}

function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function createConnectionActions(ctx: ActionContext): ConnectionActions {
  const { set } = ctx;

  function resetClassWorkspace(cls: ClassRecord): void {
    set.setInsertPayload(buildInsertTemplate(ctx.get().insertMode, cls));
    set.setImportFileName("");
    set.setInsertResult(null);
    set.setInsertError("");
    set.setGraphqlQuery(buildDefaultGraphqlQuery(cls));
    set.setGraphqlResult(undefined);
    set.setGraphqlError("");
    // Filters name the properties of the class they were made for; the pages seen were those of the
    // class before (its cursors or a filter's offsets), so the pager starts again with the next listing.
    set.setFilterRows([]);
    set.setPageCursors([]);
    void ctx.actions().loadTenants(cls);
  }

  async function loadSchema(): Promise<SchemaDocument> {
    const view = ctx.get();
    if (view.isCluster) {
      const problem = clusterCheckFailure(view);
      if (problem !== null) throw new Error(problem);
    }
    const target = view.targetClass.trim();
    const url = view.baseUrl + "/v1/schema" + (target === "" ? "" : "/" + encodeURIComponent(target));
    const response = await ensureOk(await ctx.fetch(url, { method: "GET", headers: view.authHeaders, timeoutMs: CONNECT_BOUND_MS }));
    const document: unknown = await response.json();
    // Anything but a JSON object would leave the view looking idle after a "successful" connect.
    if (!isJsonObject(document)) throw new Error("Weaviate returned no schema document");
    return target === "" ? document : { classes: [document as ClassRecord] };
  }

  async function connect(): Promise<void> {
    const { isCluster } = ctx.get();
    set.setConnecting(true);
    set.setConnectionError("");
    try {
      const schema = await loadSchema();
      const first = classesOf(schema)[0];
      set.setSchema(schema);
      set.setSelectedClassName(first ? className(first) : "");
      set.setActiveTab("overview");
      if (first) resetClassWorkspace(first);
    } catch (failure) {
      set.setSchema(null);
      set.setSelectedClassName("");
      set.setConnectionError(describeConnectionError(failure, { isCluster, desktop: ctx.isDesktopHost() }));
    } finally {
      set.setConnecting(false);
    }
  }

  return { connect, resetClassWorkspace };
}
