// Actions of the Insert tab: mode changes, template reset, file import and submission.
import type { InsertMode } from "../types";
import type { ActionContext } from "../view";
import { buildInsertTemplate } from "../logic/insertTemplate";
import { insertRequest } from "../logic/insertPayload";
import { tallyBatchAnswer } from "../logic/batchTally";
import { importedEditorText } from "../logic/importText";
import { ensureOk, failureMessage } from "../logic/failure";
import { compactJson } from "../logic/prettyJson";
import { requestScopeOf } from "../logic/requestScope";

// What importFile needs of a chosen file (a browser File has both).
export interface ImportedFile {
  name: string;
  text(): Promise<string>;
}

export interface InsertActions {
  chooseInsertMode(mode: InsertMode): void;
  resetInsertTemplate(): void;
  importFile(file: ImportedFile): Promise<void>;
  submitInsert(): Promise<void>;
}

const INSERT_FALLBACK = "Unable to insert objects";

export function createInsertActions(ctx: ActionContext): InsertActions {
  const { set } = ctx;

  function chooseInsertMode(mode: InsertMode): void {
    set.setInsertMode(mode);
    set.setInsertPayload(buildInsertTemplate(mode, ctx.get().currentClass));
    set.setImportFileName("");
    set.setInsertResult(null);
    set.setInsertError("");
  }

  // The result and the error stay: they describe the last submission, not the editor.
  function resetInsertTemplate(): void {
    const { insertMode, currentClass } = ctx.get();
    set.setInsertPayload(buildInsertTemplate(insertMode, currentClass));
    set.setImportFileName("");
  }

  // Mode and class are taken when the file is chosen. Nothing is cancelled: when two reads overlap,
  // the one that completes last fills the editor, also when the other one takes longer to convert.
  let readsCompleted = 0;
  async function importFile(file: ImportedFile): Promise<void> {
    const { insertMode, currentClass } = ctx.get();
    set.setImportFileName(file.name);
    let text: string;
    try {
      // Blob.text() decodes UTF-8, drops a leading byte-order mark and repairs invalid bytes as U+FFFD.
      text = await file.text();
    } catch {
      // An unreadable file leaves the editor as it was; its name is already shown.
      return;
    }
    const readOrder = ++readsCompleted;
    const editorText = await importedEditorText(file.name, text, insertMode, currentClass);
    if (readOrder === readsCompleted) set.setInsertPayload(editorText);
  }

  async function submitInsert(): Promise<void> {
    // Mode, text, class and connection as they are when the button is pressed.
    const view = ctx.get();
    const { insertMode: mode, insertPayload, currentClass, baseUrl, authHeaders } = view;
    set.setInsertSubmitting(true);
    set.setInsertError("");
    set.setInsertResult(null);
    try {
      const { path, body } = insertRequest(mode, insertPayload, currentClass, requestScopeOf(view)?.tenant);
      const response = ensureOk(
        await ctx.fetch(baseUrl + path, {
          method: "POST",
          headers: { "Content-Type": "application/json", ...authHeaders },
          body: compactJson(body),
        }),
      );
      if (mode === "batch") {
        set.setInsertResult(tallyBatchAnswer(await response.json()));
      } else {
        set.setInsertResult({ success: 1, failed: 0, errors: [] });
        // The new class shows up in a reloaded schema; the reload reports its own outcome in the rail.
        if (mode === "schema") void ctx.actions().connect();
      }
    } catch (failure) {
      set.setInsertError(failureMessage(failure, INSERT_FALLBACK));
    } finally {
      set.setInsertSubmitting(false);
    }
  }

  return { chooseInsertMode, resetInsertTemplate, importFile, submitInsert };
}
