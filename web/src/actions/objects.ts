// Actions of the Objects tab: listing, search, editing and deleting objects.
import type { ClassRecord, JsonValue, ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { compactJson } from "../logic/prettyJson";
import { ensureOk, failureMessage } from "../logic/failure";
import { buildSearchQuery, listedObjectsOf, searchableProperties, searchResultsOf, type SearchPlan } from "../logic/searchQuery";
import { restRecordOfHit, wholeObjectSelection, wholeObjectsQuery } from "../logic/wholeObjects";
import { editPayloadFor, mergeObjectProperties, withoutObject } from "../logic/objectCards";
import { GraphqlForbiddenError } from "../logic/searchApi";
import {
  objectListUrl,
  objectUrl,
  isStillCurrent,
  requestScopeOf,
  scopeForClass,
  searchTargetOf,
  tenantMember,
  type RequestScope,
} from "../logic/requestScope";
import {
  FILTERED_LISTING_FORBIDDEN,
  FILTERED_LISTING_NEEDS_GRAPHQL,
  FIRST_PAGE,
  filteredPageFailure,
  nextOffsetCursors,
  nextPageCursors,
  pageOffset,
  previousPageCursors,
} from "../logic/objectPages";
import { createSearchRoads } from "./searchRoads";
import { createObjectCount } from "./objectCount";
import { graphqlAnswer } from "./graphqlPost";

export interface ObjectsActions {
  // Lists the first page of the current class (and tenant, and filter), and counts its objects; a
  // click on the Objects tab runs it.
  loadObjects(): Promise<void>;
  nextPage(): Promise<void>;
  previousPage(): Promise<void>;
  // A new limit: the next listing starts again at the first page.
  chooseResultLimit(limit: number): void;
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
  const countOf = createObjectCount(ctx, roads);
  // Each loadObjects takes the next number; only the latest one's count is shown.
  let listings = 0;
  // Each listing, search and Clear takes the next number. An answer is shown only while its number is
  // the latest (nothing asked since, no Clear) and its class and tenant are still current; only the
  // latest request ends the loading state.
  let requests = 0;

  function startRequest(scope: RequestScope) {
    const asked = ++requests;
    const latest = () => asked === requests;
    return { latest, shown: () => latest() && isStillCurrent(scope, requestScopeOf(ctx.get())) };
  }

  // A GraphQL Get, and the objects of its answer; an answer with errors fails with them.
  async function graphqlGet(query: string, className: string): Promise<ObjectRecord[]> {
    return searchResultsOf(await graphqlAnswer(ctx, query), className);
  }

  // A page of the REST listing: `after` is the page's cursor.
  async function listedPage(scope: RequestScope, cursors: readonly string[]): Promise<ObjectRecord[]> {
    const { baseUrl, authHeaders, resultLimit } = ctx.get();
    const url = objectListUrl(baseUrl, scope, resultLimit, cursors[cursors.length - 1]);
    const response = await ensureOk(await ctx.fetch(url, { method: "GET", headers: authHeaders }));
    return listedObjectsOf(await response.json());
  }

  // A page of a filtered listing: the REST listing cannot filter, so a GraphQL Get by offset of whole
  // objects, shown as the listing's records (a Browse page has one shape, filtered or not). Without
  // GraphQL there is no way to list by a filter alone.
  async function filteredPage(scope: RequestScope, cls: ClassRecord, cursors: readonly string[]): Promise<ObjectRecord[]> {
    const { resultLimit } = ctx.get();
    const offset = pageOffset(cursors, resultLimit);
    const query = wholeObjectsQuery(scope, resultLimit, offset, wholeObjectSelection(cls, false));
    try {
      return await roads.either(
        async () => (await graphqlGet(query, scope.className)).map((hit) => restRecordOfHit(hit, cls, scope.tenant)),
        async (why) => {
          throw new Error(why instanceof GraphqlForbiddenError ? FILTERED_LISTING_FORBIDDEN : FILTERED_LISTING_NEEDS_GRAPHQL);
        },
      );
    } catch (failure) {
      throw filteredPageFailure(failure);
    }
  }

  // Lists one page. The cards on screen stay until the answer arrives. Filter rows with an invalid
  // value list nothing: their message shows and the cards stay.
  async function loadPage(cursors: readonly string[]): Promise<void> {
    const view = ctx.get();
    const scope = requestScopeOf(view);
    const cls = view.currentClass;
    if (scope === undefined || cls === undefined) {
      set.setObjects([]);
      set.setPageCursors([]);
      return;
    }
    if (scope.filterProblem !== undefined) {
      set.setObjectsError(scope.filterProblem);
      return;
    }
    const { resultLimit } = view;
    const request = startRequest(scope);
    set.setObjectsLoading(true);
    set.setObjectsError("");
    try {
      const objects = scope.where === undefined ? await listedPage(scope, cursors) : await filteredPage(scope, cls, cursors);
      if (!request.shown()) return;
      set.setObjects(objects);
      set.setObjectsClass(scope.className);
      set.setPageCursors(cursors);
      set.setPageHasNext(objects.length >= resultLimit);
    } catch (failure) {
      if (!request.shown()) return;
      set.setObjects([]);
      set.setPageCursors([]);
      set.setObjectsError(failureMessage(failure, "Unable to load objects"));
    } finally {
      if (request.latest()) set.setObjectsLoading(false);
    }
  }

  async function loadObjects(): Promise<void> {
    const scope = requestScopeOf(ctx.get());
    if (scope?.filterProblem !== undefined) {
      set.setObjectsError(scope.filterProblem);
      return;
    }
    set.setObjectCount(null);
    const listing = ++listings;
    await loadPage(FIRST_PAGE);
    // Asked once the page is there, so never in its way; a count that fails shows nothing. A filtered
    // count is asked also where the filtered listing cannot be had: it tells how many match.
    if (scope !== undefined) void countObjects(scope, listing);
  }

  async function countObjects(scope: RequestScope, listing: number): Promise<void> {
    try {
      const count = await countOf(scope);
      // Only for the latest listing (an older one may have had another filter), while its class and
      // tenant are still current.
      if (listing === listings && isStillCurrent(scope, requestScopeOf(ctx.get()))) set.setObjectCount(count);
    } catch {
      // Nothing to show.
    }
  }

  // A filtered listing pages by offset, the REST listing by the last id shown.
  async function nextPage(): Promise<void> {
    const view = ctx.get();
    const { pageCursors, objects, resultLimit } = view;
    const filtered = requestScopeOf(view)?.where !== undefined;
    const cursors = filtered ? nextOffsetCursors(pageCursors, resultLimit) : nextPageCursors(pageCursors, objects);
    if (cursors !== null) await loadPage(cursors);
  }

  async function previousPage(): Promise<void> {
    await loadPage(previousPageCursors(ctx.get().pageCursors));
  }

  // The pages seen were cut at the old limit; the next listing starts again at the first page.
  function chooseResultLimit(limit: number): void {
    set.setResultLimit(limit);
    set.setPageCursors([]);
  }

  // The GraphQL road of a search: the Get query, and the objects of its answer.
  function searchThroughGraphql(plan: SearchPlan): Promise<ObjectRecord[]> {
    return graphqlGet(buildSearchQuery(plan), plan.className);
  }

  async function runSearch(): Promise<void> {
    const view = ctx.get();
    if (view.searchMode === "browse") return loadObjects();
    const target = searchTargetOf(view);
    if (!view.currentClass || target === undefined) return;
    if (target.filterProblem !== undefined) {
      set.setObjectsError(target.filterProblem);
      return;
    }
    const plan: SearchPlan = {
      ...target,
      mode: view.searchMode,
      text: view.searchText,
      certainty: view.certainty,
      limit: view.resultLimit,
      properties: searchableProperties(view.currentClass),
    };
    const request = startRequest(plan);
    // Unlike a listing, the old results go at once: they would not belong to the new query.
    set.setObjectsLoading(true);
    set.setObjectsError("");
    set.setObjects([]);
    // Searches keep their single page.
    set.setPageCursors([]);
    try {
      const results = await roads.search(plan, searchThroughGraphql);
      if (!request.shown()) return;
      set.setObjects(results);
      // GraphQL results carry no class: theirs is the searched one, also after another is chosen.
      set.setObjectsClass(plan.className);
    } catch (failure) {
      if (request.shown()) set.setObjectsError(failureMessage(failure, "Search failed"));
    } finally {
      if (request.latest()) set.setObjectsLoading(false);
    }
  }

  // The pages of the list go with it: the next listing starts at the first. A listing or search in
  // flight is let go: its answer would bring back what was cleared.
  function clearObjects(): void {
    requests++;
    set.setObjectsLoading(false);
    set.setObjects([]);
    set.setObjectsError("");
    set.setPageCursors([]);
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
      const view = ctx.get();
      const scope = scopeForClass(view, name);
      // A successful update answers 204 without a body: nothing to read. Weaviate reads the tenant of
      // an update from the body.
      await ensureOk(
        await ctx.fetch(objectUrl(view.baseUrl, scope, id), {
          method: "PATCH",
          headers: { "Content-Type": "application/json", ...view.authHeaders },
          body: compactJson({ properties: newProperties, ...tenantMember(scope) }),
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
      const view = ctx.get();
      const url = objectUrl(view.baseUrl, scopeForClass(view, name), id, true);
      await ensureOk(await ctx.fetch(url, { method: "DELETE", headers: view.authHeaders }));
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
    nextPage,
    previousPage,
    chooseResultLimit,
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
