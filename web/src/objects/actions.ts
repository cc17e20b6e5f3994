// Actions of the Objects tab: listing, search, editing and deleting objects.
import type { ClassRecord, JsonValue, ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { scopeChoicesOf } from "../state";
import { compactJson } from "../logic/prettyJson";
import { ensureOk, failureMessage } from "../logic/failure";
import { listedObjectsOf, searchableProperties, type SearchPlan } from "../logic/searchQuery";
import { cardClassOf, editPayloadFor, mergeObjectProperties, withoutObject, withStoredObject } from "../logic/objectCards";
import { isRecord } from "../logic/records";
import { className, classNamed, searchedVectorName } from "../logic/schema";
import { parseVectorText, vectorLengthOf, vectorLengthProblem } from "../logic/vectorQuery";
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
  FIRST_PAGE,
  filteredPageFailure,
  nextOffsetCursors,
  nextPageCursors,
  pageOffset,
  previousPageCursors,
} from "../logic/objectPages";
import { createObjectRoads } from "./objectRoads";
import type { ObjectsActions } from "./area";

export function createObjectsActions(ctx: ActionContext): ObjectsActions {
  const { set } = ctx;
  const roads = createObjectRoads(ctx);
  // Each loadObjects takes the next number; only the latest one's count is shown.
  let listings = 0;
  // Each listing, search and Clear takes the next number. An answer is shown only while its number is
  // the latest (nothing asked since, no Clear) and its class and tenant are still current; only the
  // latest request ends the loading state.
  let requests = 0;

  function startRequest(scope: RequestScope) {
    const asked = ++requests;
    const latest = () => asked === requests;
    return { latest, shown: () => latest() && isStillCurrent(scope, requestScopeOf(scopeChoicesOf(ctx.get()))) };
  }

  // A page of the REST listing: `after` is the page's cursor; a sorted listing pages by offset.
  async function listedPage(scope: RequestScope, cursors: readonly string[]): Promise<ObjectRecord[]> {
    const { baseUrl, authHeaders } = ctx.get().connection;
    const { resultLimit } = ctx.get().objects;
    const url =
      scope.sort === undefined
        ? objectListUrl(baseUrl, scope, resultLimit, cursors[cursors.length - 1])
        : objectListUrl(baseUrl, scope, resultLimit, "", pageOffset(cursors, resultLimit));
    const response = await ensureOk(await ctx.fetch(url, { method: "GET", headers: authHeaders }));
    return listedObjectsOf(await response.json());
  }

  // A page of a filtered listing, by offset, as the listing's records (a Browse page has one shape,
  // filtered or not).
  async function filteredPage(scope: RequestScope, cls: ClassRecord, cursors: readonly string[]): Promise<ObjectRecord[]> {
    const { resultLimit } = ctx.get().objects;
    const offset = pageOffset(cursors, resultLimit);
    try {
      return await roads.filteredPage({ scope, cls, offset, limit: resultLimit, vectors: false });
    } catch (failure) {
      throw filteredPageFailure(failure);
    }
  }

  // Lists one page. The cards on screen stay until the answer arrives. Filter rows with an invalid
  // value list nothing: their message shows and the cards stay.
  async function loadPage(cursors: readonly string[]): Promise<void> {
    const view = ctx.get();
    const scope = requestScopeOf(scopeChoicesOf(view));
    const cls = view.schema.currentClass;
    if (scope === undefined || cls === undefined) {
      set.objects.setObjects([]);
      set.objects.setPageCursors([]);
      return;
    }
    if (scope.filterProblem !== undefined) {
      set.objects.setObjectsError(scope.filterProblem);
      return;
    }
    const { resultLimit } = view.objects;
    const request = startRequest(scope);
    set.objects.setObjectsLoading(true);
    set.objects.setObjectsError("");
    try {
      const objects = scope.where === undefined ? await listedPage(scope, cursors) : await filteredPage(scope, cls, cursors);
      if (!request.shown()) return;
      set.objects.setObjects(objects);
      set.objects.setSearchHits(null);
      set.objects.setObjectsClass(scope.className);
      set.objects.setPageCursors(cursors);
      set.objects.setPageHasNext(objects.length >= resultLimit);
    } catch (failure) {
      if (!request.shown()) return;
      set.objects.setObjects([]);
      set.objects.setPageCursors([]);
      set.objects.setObjectsError(failureMessage(failure, "Unable to load objects"));
    } finally {
      if (request.latest()) set.objects.setObjectsLoading(false);
    }
  }

  async function loadObjects(): Promise<void> {
    const scope = requestScopeOf(scopeChoicesOf(ctx.get()));
    if (scope?.filterProblem !== undefined) {
      set.objects.setObjectsError(scope.filterProblem);
      return;
    }
    set.objects.setObjectCount(null);
    const listing = ++listings;
    await loadPage(FIRST_PAGE);
    // Asked once the page is there, so never in its way; a count that fails shows nothing. A filtered
    // count is asked also where the filtered listing cannot be had: it tells how many match.
    if (scope !== undefined) void countObjects(scope, listing);
  }

  async function countObjects(scope: RequestScope, listing: number): Promise<void> {
    try {
      const count = await roads.count(scope);
      // Only for the latest listing (an older one may have had another filter), while its class and
      // tenant are still current.
      if (listing === listings && isStillCurrent(scope, requestScopeOf(scopeChoicesOf(ctx.get())))) set.objects.setObjectCount(count);
    } catch {
      // Nothing to show.
    }
  }

  // A filtered or sorted listing pages by offset, the REST listing by the last id shown.
  async function nextPage(): Promise<void> {
    const view = ctx.get();
    const { pageCursors, objects, resultLimit } = view.objects;
    const scope = requestScopeOf(scopeChoicesOf(view));
    const byOffset = scope?.where !== undefined || scope?.sort !== undefined;
    const cursors = byOffset ? nextOffsetCursors(pageCursors, resultLimit) : nextPageCursors(pageCursors, objects);
    if (cursors !== null) await loadPage(cursors);
  }

  async function previousPage(): Promise<void> {
    await loadPage(previousPageCursors(ctx.get().objects.pageCursors));
  }

  // The pages seen were cut at the old limit; the next listing starts again at the first page.
  function chooseSort(value: string): void {
    set.objects.setSortValue(value);
    set.objects.setPageCursors([]);
  }

  function chooseResultLimit(limit: number): void {
    set.objects.setResultLimit(limit);
    set.objects.setPageCursors([]);
  }

  // Why a typed vector cannot be searched: not a vector, or not of the length of the class's vectors
  // (read from one of its objects; unknown while none has one).
  async function vectorProblem(plan: SearchPlan, cls: ClassRecord): Promise<string | undefined> {
    const parsed = parseVectorText(plan.text);
    if ("problem" in parsed) return parsed.problem;
    plan.vector = parsed.vector;
    const { baseUrl, authHeaders } = ctx.get().connection;
    const url = objectListUrl(baseUrl, scopeForClass(scopeChoicesOf(ctx.get()), plan.className), 1) + "&include=vector";
    const sample = listedObjectsOf(await (await ensureOk(await ctx.fetch(url, { method: "GET", headers: authHeaders }))).json())[0];
    const name = searchedVectorName(cls, plan.targetVector);
    return vectorLengthProblem(parsed.vector, vectorLengthOf(sample, name), plan.className, name);
  }

  async function runSearch(): Promise<void> {
    const view = ctx.get();
    const mode = view.objects.searchMode;
    if (mode === "browse") return loadObjects();
    const cls = view.schema.currentClass;
    const target = searchTargetOf(scopeChoicesOf(view), mode === "vector" ? "vector" : "text");
    if (!cls || target === undefined) return;
    await search(cls, {
      ...target,
      mode,
      text: view.objects.searchText,
      certainty: view.objects.certainty,
      alpha: view.objects.alpha,
      limit: view.objects.resultLimit,
      properties: searchableProperties(cls),
    });
  }

  // A search from the object of a card: its class (the current one's filters and target vector go
  // with it only while it is current), and its tenant.
  async function findSimilar(object: ObjectRecord, id: string): Promise<void> {
    const view = ctx.get();
    const name = cardClassOf(object, view.objects.objectsClass || undefined);
    const cls = name === null ? undefined : classNamed(view.schema.classes, name);
    if (cls === undefined || name === null) return;
    const current = view.schema.currentClass !== undefined && className(view.schema.currentClass) === name;
    const target = current ? searchTargetOf(scopeChoicesOf(view), "vector") : scopeForClass(scopeChoicesOf(view), name);
    if (target === undefined) return;
    const { certainty, resultLimit } = view.objects;
    await search(cls, { ...target, mode: "similar", objectId: id, text: "", certainty, limit: resultLimit, properties: searchableProperties(cls) });
  }

  async function search(cls: ClassRecord, plan: SearchPlan): Promise<void> {
    if (plan.filterProblem !== undefined) {
      set.objects.setObjectsError(plan.filterProblem);
      return;
    }
    const request = startRequest(plan);
    // Unlike a listing, the old results go at once: they would not belong to the new query.
    set.objects.setObjectsLoading(true);
    set.objects.setObjectsError("");
    set.objects.setObjects([]);
    // Searches keep their single page, and count their hits, not the class.
    set.objects.setPageCursors([]);
    set.objects.setObjectCount(null);
    set.objects.setSearchHits(null);
    try {
      const problem = plan.mode === "vector" ? await vectorProblem(plan, cls) : undefined;
      if (problem !== undefined) throw new Error(problem);
      const results = await roads.search(plan);
      if (!request.shown()) return;
      set.objects.setObjects(results);
      set.objects.setSearchHits(results.length);
      // GraphQL results carry no class: theirs is the searched one, also after another is chosen.
      set.objects.setObjectsClass(plan.className);
    } catch (failure) {
      if (request.shown()) set.objects.setObjectsError(failureMessage(failure, "Search failed"));
    } finally {
      if (request.latest()) set.objects.setObjectsLoading(false);
    }
  }

  // The pages of the list go with it: the next listing starts at the first. A listing or search in
  // flight is let go: its answer would bring back what was cleared.
  function clearObjects(): void {
    requests++;
    set.objects.setObjectsLoading(false);
    set.objects.setObjects([]);
    set.objects.setObjectsError("");
    set.objects.setPageCursors([]);
    set.objects.setSearchHits(null);
  }

  function startEdit(object: ObjectRecord, id: string): void {
    set.objects.setEditingObjectId(id);
    set.objects.setEditPayload(editPayloadFor(object));
    set.objects.setEditError("");
    set.objects.setPendingDeleteId(null);
  }

  function cancelEdit(): void {
    set.objects.setEditingObjectId(null);
    set.objects.setEditPayload("");
    set.objects.setEditError("");
  }

  async function saveObjectEdit(id: string, name: string): Promise<void> {
    set.objects.setSavingEdit(true);
    set.objects.setEditError("");
    try {
      const newProperties = JSON.parse(ctx.get().objects.editPayload) as JsonValue;
      const view = ctx.get();
      const scope = scopeForClass(scopeChoicesOf(view), name);
      // A successful update answers 204 without a body: nothing to read. Weaviate reads the tenant of
      // an update from the body.
      await ensureOk(
        await ctx.fetch(objectUrl(view.connection.baseUrl, scope, id), {
          method: "PATCH",
          headers: { "Content-Type": "application/json", ...view.connection.authHeaders },
          body: compactJson({ properties: newProperties, ...tenantMember(scope) }),
        }),
      );
      const stored = await storedObject(objectUrl(view.connection.baseUrl, scope, id, true));
      set.objects.setObjects((objects) =>
        stored === undefined ? mergeObjectProperties(objects, id, newProperties) : withStoredObject(objects, id, stored, newProperties),
      );
      // Closes the editor only if it still shows this object: after a Cancel the user may have
      // opened another card's editor meanwhile, and its text must not be thrown away.
      if (ctx.get().objects.editingObjectId === id) {
        set.objects.setEditingObjectId(null);
        set.objects.setEditPayload("");
      }
    } catch (failure) {
      // Shown above the editor of this object; after a Cancel there is no such editor.
      if (ctx.get().objects.editingObjectId === id) set.objects.setEditError(failureMessage(failure, "Update failed"));
    } finally {
      set.objects.setSavingEdit(false);
    }
  }

  // The object read again after its update; undefined when the read fails (the merge shows the edit).
  async function storedObject(url: string): Promise<ObjectRecord | undefined> {
    try {
      const response = await ctx.fetch(url, { method: "GET", headers: ctx.get().connection.authHeaders });
      const stored: unknown = response.ok ? await response.json() : undefined;
      return isRecord(stored) ? (stored as ObjectRecord) : undefined;
    } catch {
      return undefined;
    }
  }

  // The count of a class that a write changed is asked again, where it is the listed one.
  function recountObjects(name: string): void {
    const scope = requestScopeOf(scopeChoicesOf(ctx.get()));
    if (scope !== undefined && scope.className === name && ctx.get().objects.objectCount !== null) void countObjects(scope, listings);
  }

  function askDelete(id: string): void {
    set.objects.setPendingDeleteId(id);
    set.objects.setEditingObjectId(null);
  }

  function cancelDelete(): void {
    set.objects.setPendingDeleteId(null);
  }

  async function deleteObject(id: string, name: string): Promise<void> {
    // The error line above the list is left as it is until the outcome is known.
    set.objects.setDeleting(true);
    try {
      const view = ctx.get();
      const url = objectUrl(view.connection.baseUrl, scopeForClass(scopeChoicesOf(view), name), id, true);
      await ensureOk(await ctx.fetch(url, { method: "DELETE", headers: view.connection.authHeaders }));
      set.objects.setObjects((objects) => withoutObject(objects, id));
      recountObjects(name);
      // Another card may be waiting for its own confirmation by now.
      set.objects.setPendingDeleteId((pending) => (pending === id ? null : pending));
    } catch (failure) {
      set.objects.setObjectsError(failureMessage(failure, "Delete failed"));
    } finally {
      set.objects.setDeleting(false);
    }
  }

  return {
    loadObjects,
    nextPage,
    previousPage,
    chooseResultLimit,
    chooseSort,
    findSimilar,
    runSearch,
    clearObjects,
    startEdit,
    cancelEdit,
    saveObjectEdit,
    askDelete,
    cancelDelete,
    deleteObject,
    recountObjects,
  };
}
