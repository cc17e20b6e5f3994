// Actions of the Objects tab: listing, search, editing and deleting objects.
import type { JsonValue, ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { ensureOk, failureMessage } from "../logic/failure";
import { className } from "../logic/schema";
import {
  buildSearchQuery,
  graphqlErrorsOf,
  listedObjectsOf,
  searchableProperties,
  searchResultsOf,
  type SearchPlan,
} from "../logic/searchQuery";
import { editPayloadFor, mergeObjectProperties, objectListUrl, objectUrl, withoutObject } from "../logic/objectCards";
import { ensureGraphqlAnswered } from "../logic/searchApi";
import { createSearchRoads } from "./searchRoads";

export interface ObjectsActions {
  // Lists the objects of a class (by default the current one); a click on the Objects tab runs it.
  loadObjects(className?: string): Promise<void>;
  // Lists in browse mode; searches with the chosen mode otherwise.
  runSearch(): Promise<void>;
  clearObjects(): void;
  startEdit(object: ObjectRecord, id: string): void;
  cancelEdit(): void;
  saveObjectEdit(id: string, className: string): Promise<void>;
  askDelete(id: string): void;
  cancelDelete(): void;
  deleteObject(id: string, className: string): Promise<void>;
}

export function createObjectsActions(ctx: ActionContext): ObjectsActions {
  const { set } = ctx;
  const roads = createSearchRoads(ctx);

  function currentClassName(): string {
    const { currentClass } = ctx.get();
    return currentClass ? className(currentClass) : "";
  }

  async function loadObjects(name: string = currentClassName()): Promise<void> {
    if (name === "") {
      set.setObjects([]);
      return;
    }
    const { baseUrl, authHeaders, resultLimit } = ctx.get();
    // The cards on screen stay until the answer arrives.
    set.setObjectsLoading(true);
    set.setObjectsError("");
    try {
      const url = objectListUrl(baseUrl, name, resultLimit);
      const response = ensureOk(await ctx.fetch(url, { method: "GET", headers: authHeaders }));
      set.setObjects(listedObjectsOf(await response.json()));
    } catch (failure) {
      set.setObjects([]);
      set.setObjectsError(failureMessage(failure, "Unable to load objects"));
    } finally {
      set.setObjectsLoading(false);
    }
  }

  // The GraphQL road of a search: the Get query, and the objects of its answer.
  async function searchThroughGraphql(plan: SearchPlan): Promise<ObjectRecord[]> {
    const { baseUrl, authHeaders } = ctx.get();
    const response = await ensureGraphqlAnswered(
      await ctx.fetch(baseUrl + "/v1/graphql", {
        method: "POST",
        headers: { "Content-Type": "application/json", ...authHeaders },
        body: compactJson({ query: buildSearchQuery(plan) }),
      }),
    );
    const body: unknown = await response.json();
    const errors = graphqlErrorsOf(body);
    if (errors !== undefined) throw new Error(compactJson(errors));
    return searchResultsOf(body, plan.className);
  }

  async function runSearch(): Promise<void> {
    const view = ctx.get();
    if (view.searchMode === "browse") return loadObjects();
    if (!view.currentClass) return;
    const plan: SearchPlan = {
      className: className(view.currentClass),
      mode: view.searchMode,
      text: view.searchText,
      certainty: view.certainty,
      limit: view.resultLimit,
      properties: searchableProperties(view.currentClass),
    };
    // Unlike a listing, the old results go at once: they would not belong to the new query.
    set.setObjectsLoading(true);
    set.setObjectsError("");
    set.setObjects([]);
    try {
      set.setObjects(await roads.search(plan, searchThroughGraphql));
    } catch (failure) {
      set.setObjectsError(failureMessage(failure, "Search failed"));
    } finally {
      set.setObjectsLoading(false);
    }
  }

  function clearObjects(): void {
    set.setObjects([]);
    set.setObjectsError("");
  }

  function startEdit(object: ObjectRecord, id: string): void {
    set.setEditingObjectId(id);
    set.setEditPayload(editPayloadFor(object));
    set.setEditError("");
    set.setPendingDeleteId(null);
  }

  function cancelEdit(): void {
    set.setEditingObjectId(null);
    set.setEditPayload("");
    set.setEditError("");
  }

  async function saveObjectEdit(id: string, name: string): Promise<void> {
    set.setSavingEdit(true);
    set.setEditError("");
    try {
      const newProperties = JSON.parse(ctx.get().editPayload) as JsonValue;
      const { baseUrl, authHeaders } = ctx.get();
      // A successful update answers 204 without a body: nothing to read.
      ensureOk(
        await ctx.fetch(objectUrl(baseUrl, name, id), {
          method: "PATCH",
          headers: { "Content-Type": "application/json", ...authHeaders },
          body: compactJson({ properties: newProperties }),
        }),
      );
      set.setObjects((objects) => mergeObjectProperties(objects, id, newProperties));
      // Closes the editor only if it still shows this object: after a Cancel the user may have
      // opened another card's editor meanwhile, and its text must not be thrown away.
      if (ctx.get().editingObjectId === id) {
        set.setEditingObjectId(null);
        set.setEditPayload("");
      }
    } catch (failure) {
      // Shown above the editor of this object; after a Cancel there is no such editor.
      if (ctx.get().editingObjectId === id) set.setEditError(failureMessage(failure, "Update failed"));
    } finally {
      set.setSavingEdit(false);
    }
  }

  function askDelete(id: string): void {
    set.setPendingDeleteId(id);
    set.setEditingObjectId(null);
  }

  function cancelDelete(): void {
    set.setPendingDeleteId(null);
  }

  async function deleteObject(id: string, name: string): Promise<void> {
    // The error line above the list is left as it is until the outcome is known.
    set.setDeleting(true);
    try {
      const { baseUrl, authHeaders } = ctx.get();
      ensureOk(await ctx.fetch(objectUrl(baseUrl, name, id), { method: "DELETE", headers: authHeaders }));
      set.setObjects((objects) => withoutObject(objects, id));
      // Another card may be waiting for its own confirmation by now.
      set.setPendingDeleteId((pending) => (pending === id ? null : pending));
    } catch (failure) {
      set.setObjectsError(failureMessage(failure, "Delete failed"));
    } finally {
      set.setDeleting(false);
    }
  }

  return {
    loadObjects,
    runSearch,
    clearObjects,
    startEdit,
    cancelEdit,
    saveObjectEdit,
    askDelete,
    cancelDelete,
    deleteObject,
  };
}
