// Actions of the Objects tab's export: the dialog's choices, reading the objects page by page with
// progress and Cancel, each page written to the export's file while the next is read (saveDownload.ts).
import type { ClassRecord, ObjectRecord } from "../types";
import type { ActionContext } from "../view";
import { scopeChoicesOf } from "../state";
import { ensureOk, failureMessage } from "../logic/failure";
import { listedObjectsOf } from "../logic/searchQuery";
import { objectListUrl, requestScopeOf, scopeForClass, type RequestScope } from "../logic/requestScope";
import { className, classNamed } from "../logic/schema";
import { cardIdOf } from "../logic/objectCards";
import { MEDIA_TYPES, exportFileName, exportWriter, type ExportRecord } from "../logic/exportFormat";
import {
  EXPORT_PAGE_SIZE,
  RepeatedObjects,
  cursorRepeatCheck,
  exportDoneText,
  exportListUrl,
  exportObjectUrl,
  offsetRepeatCheck,
  readAhead,
  type ExportChoices,
} from "../logic/exportPages";
import { isRestRecord, restRecordOfHit } from "../logic/wholeObjects";
import { filteredPageFailure } from "../logic/objectPages";
import { createObjectRoads } from "./objectRoads";
import { exportFileOpener, type ExportFile, type OpenExportFile } from "./saveDownload";
import type { ExportActions } from "./area";

// What one export reads: the class and its scope (tenant and, for a filtered export, the filter).
interface ExportPlan {
  cls: ClassRecord;
  scope: RequestScope;
  vectors: boolean;
}

const PROGRESS_EVERY_MS = 1000;

interface Run {
  cancelled: boolean;
}

export function createExportActions(ctx: ActionContext, openFile: OpenExportFile = exportFileOpener()): ExportActions {
  const { set } = ctx;
  const roads = createObjectRoads(ctx);
  let run: Run | null = null;

  function openExport(): void {
    if (run !== null) return;
    const { objects, exportChoices } = ctx.get().objects;
    const scope = objects.length > 0 ? "page" : "all";
    set.objects.setExportChoices({ format: exportChoices?.format ?? "json", scope, vectors: exportChoices?.vectors ?? false });
    set.objects.setExportError("");
    set.objects.setExportSaved("");
  }

  function chooseExport(choices: Partial<ExportChoices>): void {
    set.objects.setExportChoices((previous) => (previous === null ? previous : { ...previous, ...choices }));
  }

  function closeExport(): void {
    if (run !== null) return;
    set.objects.setExportChoices(null);
    set.objects.setExportSaved("");
  }

  async function getJson(url: string): Promise<unknown> {
    const response = await ensureOk(await ctx.fetch(url, { method: "GET", headers: ctx.get().connection.authHeaders }));
    return response.json();
  }

  // The REST listing leaves out the tenant its request named; an exported record names it.
  function withTenant(record: ExportRecord, plan: ExportPlan): ExportRecord {
    return plan.scope.tenant === undefined || record.tenant !== undefined ? record : { ...record, tenant: plan.scope.tenant };
  }

  // Every object of the class, a page at a time: the cursor walk, or offset pages of a filtered read.
  async function* classPages(plan: ExportPlan): AsyncGenerator<ExportRecord[]> {
    const { baseUrl } = ctx.get().connection;
    // Invalid filter rows take the filtered road too, whose query then fails with their problem.
    const filtered = plan.scope.where !== undefined || plan.scope.filterProblem !== undefined;
    if (!filtered && plan.scope.sort === undefined) {
      const inOrder = cursorRepeatCheck();
      for (let after = ""; ; ) {
        const records = listedObjectsOf(await getJson(exportListUrl(baseUrl, plan.scope, after, plan.vectors))).map((r) => withTenant(r, plan));
        inOrder(records.map(cardIdOf));
        yield records;
        const last = records.length < EXPORT_PAGE_SIZE ? null : cardIdOf(records[records.length - 1]);
        if (last === null) return;
        after = last;
      }
    }
    // A sorted listing pages by offset: the cursor cannot sort.
    const pageAt = async (offset: number): Promise<ExportRecord[]> => {
      if (!filtered) {
        const url = objectListUrl(baseUrl, plan.scope, EXPORT_PAGE_SIZE, "", offset) + (plan.vectors ? "&include=vector" : "");
        return listedObjectsOf(await getJson(url)) as ExportRecord[];
      }
      const page = { scope: plan.scope, cls: plan.cls, offset, limit: EXPORT_PAGE_SIZE, vectors: plan.vectors };
      return (await roads.filteredPage(page)) as ExportRecord[];
    };
    const movesOn = offsetRepeatCheck();
    for (let offset = 0; ; offset += EXPORT_PAGE_SIZE) {
      const records = await pageAt(offset).catch((failure: unknown) => {
        throw filteredPageFailure(failure, "export");
      });
      movesOn(records.map(cardIdOf));
      yield records;
      if (records.length < EXPORT_PAGE_SIZE) return;
    }
  }

  // The objects on the page as the REST listing gives them. Listed objects (also those of a filtered
  // listing, read whole) are taken as they are; a search hit holds only the properties its query
  // selected, so it is read again in full, as is every object when vectors are wanted.
  async function* shownPages(objects: readonly ObjectRecord[], plan: ExportPlan): AsyncGenerator<ExportRecord[]> {
    const { baseUrl } = ctx.get().connection;
    for (const object of objects) {
      const id = cardIdOf(object);
      const complete = isRestRecord(object) && !plan.vectors;
      if (complete || id === null) {
        yield [complete ? withTenant(object as ExportRecord, plan) : restRecordOfHit(object, plan.cls, plan.scope.tenant)];
      } else {
        yield [(await getJson(exportObjectUrl(baseUrl, plan.scope, id, plan.vectors))) as ExportRecord];
      }
    }
  }

  // The class the shown objects came from: the cards keep it when another class is chosen in the rail.
  function shownClass(current: ClassRecord): ClassRecord {
    const { classes } = ctx.get().schema;
    const { objectsClass } = ctx.get().objects;
    return classNamed(classes, objectsClass) ?? current;
  }

  async function runExport(): Promise<void> {
    const view = ctx.get();
    const choices = view.objects.exportChoices;
    const scope = requestScopeOf(scopeChoicesOf(view));
    if (run !== null || choices === null || view.schema.currentClass === undefined || scope === undefined) return;
    const current: Run = { cancelled: false };
    run = current;
    const onPage = choices.scope === "page";
    const objects = view.objects.objects;
    const cls = onPage ? shownClass(view.schema.currentClass) : view.schema.currentClass;
    const name = className(cls);
    const plan: ExportPlan = { cls, scope: onPage ? scopeForClass(scopeChoicesOf(view), name) : scope, vectors: choices.vectors };
    set.objects.setExportError("");
    set.objects.setExportSaved("");
    set.objects.setExportProgress({ done: 0, total: onPage ? objects.length : null });
    let file: ExportFile | null = null;
    try {
      // The file first: Cancel in the save dialog reads nothing.
      file = await openFile(exportFileName(name, choices.format, new Date()), MEDIA_TYPES[choices.format]);
      if (file === null || current.cancelled) return;
      if (!onPage) {
        // The total is for the progress only: an export goes on without it.
        const total = await roads.count(scope).catch(() => null);
        if (current.cancelled) return;
        set.objects.setExportProgress((progress) => progress && { ...progress, total });
      }
      const writer = exportWriter(choices.format, cls, choices.vectors);
      // One piece is written while the next page is formatted and the one after it is read, never
      // more: the file, not the page, holds what was read.
      const out = file;
      let writing = out.write(writer.start());
      // Its failure is taken where it is awaited; meanwhile it must not count as unhandled.
      writing.catch(() => undefined);
      let done = 0;
      let shownAt = -Infinity;
      for await (const records of readAhead(onPage ? shownPages(objects, plan) : classPages(plan), () => !current.cancelled)) {
        // A page that arrives after Cancel is dropped, and none is asked for after it.
        if (current.cancelled) return;
        await writing;
        if (current.cancelled) return;
        writing = out.write(writer.page(records));
        writing.catch(() => undefined);
        done += records.length;
        // Drawing the window costs more than reading a page from a server nearby (five times a second
        // made a desktop export a fifth slower): the count is shown once a second, not once a page.
        const now = performance.now();
        if (now - shownAt >= PROGRESS_EVERY_MS) {
          shownAt = now;
          const shown = done;
          set.objects.setExportProgress((progress) => progress && { ...progress, done: shown });
        }
      }
      await writing;
      await out.write(writer.end());
      const savedAs = await out.finish();
      file = null;
      // The receipt stays in the dialog until the user closes it.
      set.objects.setExportSaved(exportDoneText(done, savedAs));
    } catch (failure) {
      if (current.cancelled) return;
      set.objects.setExportError(
        failure instanceof RepeatedObjects ? failure.message : "Export failed: " + failureMessage(failure, "Unable to read the objects"),
      );
    } finally {
      // A file not finished is dropped, whatever ended the export.
      file?.abort();
      if (run === current) {
        run = null;
        set.objects.setExportProgress(null);
      }
    }
  }

  // The dialog closes at once, also while a page is slow to come: the export ends when it arrives.
  function cancelExport(): void {
    if (run === null) return;
    run.cancelled = true;
    run = null;
    set.objects.setExportProgress(null);
    set.objects.setExportChoices(null);
  }

  return { openExport, chooseExport, closeExport, runExport, cancelExport };
}
