// The Insert tab: the templated JSON editor with its mode, import control and submit button on the
// left, the outcome of the last submission on the right. Its actions live in actions/insert.ts.
import { memo } from "../panels/memo";
import type { InsertMode, InsertResult } from "../types";
import type { InsertProgress, InsertReport } from "../logic/insertReport";
import { BATCH_SIZES } from "../logic/insertChunks";
import type { WorkbenchView } from "../view";
import type { InsertActions } from "./area";
import { className } from "../logic/schema";
import { hasNoTenants } from "../logic/tenants";
import { mayInsert, NOT_ALLOWED } from "../logic/keyRights";
import { PayloadEditor } from "./PayloadEditor";
import { InsertResultSection } from "./InsertResultSection";

export interface InsertPanelProps {
  mode: InsertMode;
  className: string | undefined;
  payload: string;
  fileName: string;
  // The file being read and converted, empty when none is.
  reading: string;
  submitting: boolean;
  result: InsertResult | null;
  error: string;
  batchSize: number;
  progress: InsertProgress | null;
  report: InsertReport | null;
  // A multi-tenant class without tenants: no object can go in (a new class still can).
  noTenants: boolean;
  // The connection's key may not take this mode's write (a new class, or objects of this class).
  notAllowed: boolean;
  setPayload(text: string): void;
  actions: InsertActions;
}

export function insertPanelProps(view: WorkbenchView): InsertPanelProps {
  const { connection, schema, insert, tenants, set, actions } = view;
  const name = schema.currentClass === undefined ? undefined : className(schema.currentClass);
  return {
    mode: insert.insertMode,
    className: schema.currentClass === undefined ? undefined : className(schema.currentClass),
    payload: insert.insertPayload,
    fileName: insert.importFileName,
    reading: insert.importReading,
    submitting: insert.insertSubmitting,
    result: insert.insertResult,
    error: insert.insertError,
    batchSize: insert.insertBatchSize,
    progress: insert.insertProgress,
    report: insert.insertReport,
    noTenants: hasNoTenants(tenants),
    notAllowed: !mayInsert(connection.keyRights, insert.insertMode, name ?? "", tenants.tenant),
    setPayload: set.insert.setInsertPayload,
    actions: actions,
  };
}

const MODES: readonly { value: InsertMode; label: string }[] = [
  { value: "schema", label: "Schema/Class" },
  { value: "object", label: "Single object" },
  { value: "batch", label: "Batch objects" },
];

const HINTS: Record<InsertMode, string> = {
  schema: "Provide a Weaviate class schema object and submit to /v1/schema.",
  object: "Provide one object payload. Use either { class, properties } or plain properties JSON. CSV import uses the first row.",
  batch: "Provide a JSON array of objects. CSV headers should match property names; array fields use | as separator.",
};

const IMPORT_ACCEPT = ".csv,.json,.jsonl,application/json,text/csv";

function heading(mode: InsertMode, className: string | undefined): string {
  switch (mode) {
    case "schema":
      return "Create schema/class";
    case "object":
      return "Create object" + (className === undefined ? "" : " in " + className);
    case "batch":
      return "Insert batch" + (className === undefined ? "" : " into " + className);
  }
}

function submitLabel(mode: InsertMode, submitting: boolean): string {
  if (submitting) return "Submitting...";
  return mode === "batch" ? "Insert" : "Create";
}

export const InsertPanel = memo(function InsertPanel(props: InsertPanelProps) {
  const { mode, actions } = props;
  return (
    <div class="insert-grid">
      <section>
        <div class="panel-title">
          <h2 id="insert-editor-title">{heading(mode, props.className)}</h2>
          <button
            type="button"
            disabled={props.submitting || (props.noTenants && mode !== "schema") || props.notAllowed}
            title={props.notAllowed ? NOT_ALLOWED : undefined}
            onClick={() => void actions.submitInsert()}
          >
            {submitLabel(mode, props.submitting)}
          </button>
        </div>
        <div class="toolbar insert-toolbar">
          <label class="field-group mode-group">
            <span>Mode</span>
            <select
              value={mode}
              onChange={(event) => actions.chooseInsertMode(event.currentTarget.value as InsertMode)}
            >
              {MODES.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          </label>
          {mode === "batch" && (
            <label class="field-group batch-size-group">
              <span>Batch size</span>
              <select
                class="batch-size"
                value={String(props.batchSize)}
                onChange={(event) => actions.chooseBatchSize(Number(event.currentTarget.value))}
              >
                {BATCH_SIZES.map((size) => (
                  <option key={size} value={String(size)}>
                    {size}
                  </option>
                ))}
              </select>
            </label>
          )}
          <label class="file-input">
            <span>Import file (CSV / JSON)</span>
            <input
              type="file"
              accept={IMPORT_ACCEPT}
              disabled={mode === "schema"}
              onChange={(event) => {
                const input = event.currentTarget;
                const file = input.files?.[0];
                if (file !== undefined) void actions.importFile(file);
                // Cleared at once, so choosing the same file again is a change again.
                input.value = "";
              }}
            />
          </label>
          <button type="button" class="secondary" onClick={actions.resetInsertTemplate}>
            Reset template
          </button>
          {props.fileName !== "" && <span class="file-name">{props.fileName}</span>}
          {props.reading !== "" && (
            <span class="import-progress" role="status">
              Reading {props.reading}…
            </span>
          )}
        </div>
        <p class="hint">{HINTS[mode]}</p>
        <PayloadEditor text={props.payload} onText={props.setPayload} labelledBy="insert-editor-title" />
        {props.report !== null && props.report.idsAdded > 0 && (
          <p class="insert-ids-note">
            Objects without an id were given one, here in the editor too: sending this text again updates them instead of
            adding copies.
          </p>
        )}
      </section>
      <InsertResultSection
        result={props.result}
        error={props.error}
        progress={props.progress}
        report={props.report}
        onCancel={actions.cancelInsert}
        onRetryFailed={() => void actions.retryFailedObjects()}
      />
    </div>
  );
});
