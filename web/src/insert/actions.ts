// Actions of the Insert tab: mode changes, template reset, file import and submission. A batch of more
// objects than the batch size goes in chunks, one request at a time, with retries and a report.
import type { InsertMode, JsonValue } from "../types";
import type { ActionContext, WorkbenchActions } from "../view";
import { className } from "../logic/schema";
import { scopeChoicesOf } from "../state";
import { buildInsertTemplate } from "../logic/insertTemplate";
import { batchPayload, insertRequest, isObjectsForm } from "../logic/insertPayload";
import { batchOutcomes, tallyBatchAnswer, type EntryOutcome } from "../logic/batchTally";
import { importedEditorText } from "../logic/importText";
import { ImportRefused } from "../logic/importRecords";
import { ensureOk, failureMessage } from "../logic/failure";
import { compactJson } from "../logic/prettyJson";
import { requestScopeOf } from "../logic/requestScope";
import { chunksOf, editorTextSteps, idSteps, type EditorText } from "../logic/insertChunks";
import { rememberLineStarts } from "../logic/insertLines";
import { documentSteps } from "../logic/insertDocument";
import { inSteps } from "../logic/insertSteps";
import { retryWaitMs, type TryOutcome } from "../logic/insertRetry";
import { newReport, recordAnswer, recordChunkFailure } from "../logic/insertReport";
import type { ImportedFile, InsertActions } from "./area";

const INSERT_FALLBACK = "Unable to insert objects";
export const EDITOR_CHANGED = "The editor changed before the insert started, so nothing was sent. Press Insert again to send its text.";
const BATCH_PATH = "/v1/batch/objects";

// A chunk's answer, or the message its request failed with as a whole; "cancelled" when the run was
// cancelled while it waited to try again.
type ChunkEnd = { outcomes: EntryOutcome[] } | { message: string } | "cancelled";

// The running chunked insert: whether Cancel was pressed, and how to end a wait before a retry at once.
interface Run {
  cancelled: boolean;
  wake?: () => void;
}

export function createInsertActions(ctx: ActionContext): InsertActions {
  const { set } = ctx;
  let run: Run | null = null;

  function chooseInsertMode(mode: InsertMode): void {
    set.insert.setInsertMode(mode);
    set.insert.setInsertPayload(buildInsertTemplate(mode, ctx.get().schema.currentClass));
    set.insert.setImportFileName("");
    set.insert.setInsertResult(null);
    set.insert.setInsertError("");
    set.insert.setInsertReport(null);
  }

  // The result and the error stay: they describe the last submission, not the editor.
  function resetInsertTemplate(): void {
    const { insertMode } = ctx.get().insert;
    const { currentClass } = ctx.get().schema;
    set.insert.setInsertPayload(buildInsertTemplate(insertMode, currentClass));
    set.insert.setImportFileName("");
  }

  // Mode and class are taken when the file is chosen. Nothing is cancelled: when two reads overlap,
  // the one that completes last fills the editor, also when the other one takes longer to convert.
  // While files are being read or converted, the last one chosen of them is named as being read.
  let readsCompleted = 0;
  const reading: { name: string }[] = [];
  async function importFile(file: ImportedFile): Promise<void> {
    const { insertMode } = ctx.get().insert;
    const { currentClass } = ctx.get().schema;
    const entry = { name: file.name };
    reading.push(entry);
    set.insert.setImportFileName(file.name);
    set.insert.setImportReading(file.name);
    try {
      let text: string;
      try {
        // Blob.text() decodes UTF-8, drops a leading byte-order mark and repairs invalid bytes as U+FFFD.
        text = await file.text();
      } catch {
        // An unreadable file leaves the editor as it was; its name is already shown.
        return;
      }
      const readOrder = ++readsCompleted;
      let editorText: EditorText;
      try {
        editorText = await inSteps(importedEditorText(file.name, text, insertMode, currentClass));
      } catch (failure) {
        // A line of JSON Lines or of an exported array that cannot be taken: the editor stays as it was.
        if (!(failure instanceof ImportRefused)) throw failure;
        if (readOrder === readsCompleted) set.insert.setInsertError(failure.message);
        return;
      }
      if (readOrder === readsCompleted) writeEditor(editorText);
    } finally {
      reading.splice(reading.indexOf(entry), 1);
      set.insert.setImportReading(reading.at(-1)?.name ?? "");
    }
  }

  // The editor redraws with the line starts found while the text was written.
  function writeEditor({ text, lineStarts }: EditorText): void {
    rememberLineStarts(text, lineStarts);
    set.insert.setInsertPayload(text);
  }

  function post(body: JsonValue): Promise<Response> {
    const { baseUrl, authHeaders } = ctx.get().connection;
    return ctx.fetch(baseUrl + BATCH_PATH, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...authHeaders },
      body: compactJson(body),
    });
  }

  function pause(current: Run, ms: number): Promise<void> {
    return new Promise((resolve) => {
      const end = () => {
        clearTimeout(timer);
        current.wake = undefined;
        resolve();
      };
      const timer = setTimeout(end, ms);
      current.wake = end;
    });
  }

  // One try of a chunk: its end, or what failed and may be tried again.
  async function tryChunk(objects: JsonValue[]): Promise<ChunkEnd | { retry: TryOutcome; message: string }> {
    let response: Response;
    try {
      response = await post({ objects });
    } catch (failure) {
      return { retry: { kind: "network" }, message: failureMessage(failure, INSERT_FALLBACK) };
    }
    try {
      return { outcomes: batchOutcomes(await (await ensureOk(response)).json()) };
    } catch (failure) {
      const message = failureMessage(failure, INSERT_FALLBACK);
      // The request went through: an answer that cannot be read is not tried again.
      if (response.ok) return { message };
      return { retry: { kind: "status", status: response.status, retryAfter: response.headers.get("Retry-After") }, message };
    }
  }

  async function sendChunk(current: Run, objects: JsonValue[]): Promise<ChunkEnd> {
    for (let tries = 1; ; tries++) {
      const end = await tryChunk(objects);
      if (typeof end === "string" || !("retry" in end)) return end;
      const wait = retryWaitMs(end.retry, tries);
      if (wait === null) return { message: end.message };
      if (current.cancelled) return "cancelled";
      await pause(current, wait);
      if (current.cancelled) return "cancelled";
    }
  }

  // Every object gets an id first (written back into the editor), so no retry and no second press of
  // Insert with the same text can store an object twice. The ids and the text are made in steps; a text
  // typed meanwhile is not overwritten, and then nothing is sent.
  async function sendInChunks(editorText: string, document: JsonValue, sent: JsonValue[], size: number): Promise<void> {
    const objectsForm = isObjectsForm(document);
    const { objects, added } = await inSteps(idSteps(sent));
    if (added > 0) {
      const identified = await inSteps(editorTextSteps(objects, objectsForm));
      if (ctx.get().insert.insertPayload !== editorText) throw new Error(EDITOR_CHANGED);
      writeEditor(identified);
    }
    const report = newReport(objects.length, added, objectsForm);
    const current: Run = { cancelled: false };
    run = current;
    set.insert.setInsertProgress({ done: 0, total: objects.length });
    let start = 0;
    for (const chunk of chunksOf(objects, size)) {
      if (current.cancelled) break;
      const end = await sendChunk(current, chunk);
      if (end === "cancelled") break;
      if ("outcomes" in end) recordAnswer(report, start, chunk, end.outcomes);
      else recordChunkFailure(report, start, chunk, end.message);
      start += chunk.length;
      set.insert.setInsertProgress({ done: report.done, total: report.total });
    }
    report.cancelled = current.cancelled;
    run = null;
    set.insert.setInsertProgress(null);
    set.insert.setInsertReport(report);
    set.insert.setInsertResult(report.result);
  }

  async function submitInsert(): Promise<void> {
    // Mode, text, class and connection as they are when the button is pressed.
    const view = ctx.get();
    const { insertMode: mode, insertPayload, insertBatchSize } = view.insert;
    const { currentClass } = view.schema;
    const { baseUrl, authHeaders } = view.connection;
    const tenant = requestScopeOf(scopeChoicesOf(view))?.tenant;
    set.insert.setInsertSubmitting(true);
    set.insert.setInsertError("");
    set.insert.setInsertResult(null);
    set.insert.setInsertReport(null);
    try {
      if (mode === "batch") {
        const document = await inSteps(documentSteps(insertPayload));
        const body = batchPayload(document, currentClass, tenant) as { objects: JsonValue[] };
        if (body.objects.length > insertBatchSize) return await sendInChunks(insertPayload, document, body.objects, insertBatchSize);
        set.insert.setInsertResult(tallyBatchAnswer(await (await ensureOk(await post(body))).json()));
        return;
      }
      const { path, body } = insertRequest(mode, insertPayload, currentClass, tenant);
      await ensureOk(
        await ctx.fetch(baseUrl + path, {
          method: "POST",
          headers: { "Content-Type": "application/json", ...authHeaders },
          body: compactJson(body),
        }),
      );
      set.insert.setInsertResult({ success: 1, failed: 0, errors: [] });
      // The new class shows up in a reloaded schema; the reload reports its own outcome in the rail.
      if (mode === "schema") void ctx.actions().connect();
    } catch (failure) {
      set.insert.setInsertError(failureMessage(failure, INSERT_FALLBACK));
    } finally {
      set.insert.setInsertSubmitting(false);
      // Objects may have arrived even where the run failed part way; the Objects tab's count, if it
      // shows this class, is asked again (its actions are there once the tab has been opened).
      if (mode !== "schema" && currentClass) (ctx.actions() as Partial<WorkbenchActions>).recountObjects?.(className(currentClass));
    }
  }

  function chooseBatchSize(size: number): void {
    set.insert.setInsertBatchSize(size);
  }

  function cancelInsert(): void {
    if (run === null) return;
    run.cancelled = true;
    run.wake?.();
  }

  async function retryFailedObjects(): Promise<void> {
    const report = ctx.get().insert.insertReport;
    if (report === null || report.failedObjects.length === 0) return;
    writeEditor(await inSteps(editorTextSteps(report.failedObjects, report.objectsForm)));
    set.insert.setImportFileName("");
  }

  return { chooseInsertMode, resetInsertTemplate, importFile, submitInsert, chooseBatchSize, cancelInsert, retryFailedObjects };
}
