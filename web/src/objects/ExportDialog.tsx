// The Objects tab's export: the "Export…" button of the controls row and its dialog (format, scope,
// vectors, progress with Cancel, the receipt of a saved file). Its actions live in exportActions.ts.
import { Fragment, type JSX } from "preact";
import { useEffect, useRef } from "preact/hooks";
import type { WorkbenchView } from "../view";
import type { ObjectsState } from "./area";
import { className } from "../logic/schema";
import { EXPORT_FORMATS } from "../logic/exportFormat";
import { exportProgressText, type ExportChoices, type ExportScope } from "../logic/exportPages";
import { ErrorMessage } from "../panels/ErrorMessage";

export interface ExportControlProps extends Pick<ObjectsState, "exportChoices" | "exportProgress" | "exportError" | "exportSaved"> {
  className: string;
  // Objects are shown, so the page can be exported.
  hasPage: boolean;
  openExport(): void;
  chooseExport(choices: Partial<ExportChoices>): void;
  closeExport(): void;
  runExport(): void;
  cancelExport(): void;
}

export function exportControlProps(view: WorkbenchView): ExportControlProps {
  const { schema, objects, actions } = view;
  return {
    exportChoices: objects.exportChoices,
    exportProgress: objects.exportProgress,
    exportError: objects.exportError,
    exportSaved: objects.exportSaved,
    className: schema.currentClass ? className(schema.currentClass) : "",
    hasPage: objects.objects.length > 0,
    openExport: actions.openExport,
    chooseExport: actions.chooseExport,
    closeExport: actions.closeExport,
    runExport: () => void actions.runExport(),
    cancelExport: actions.cancelExport,
  };
}

const CSV_NOTE = "Cells that a spreadsheet would run as formulas get a leading '. Importing the file here removes it.";

// A radio choice of the dialog.
function Choice(props: { name: string; label: string; checked: boolean; disabled: boolean; choose(): void }) {
  return (
    <label class="export-option">
      <input type="radio" name={props.name} checked={props.checked} disabled={props.disabled} onChange={props.choose} />
      {props.label}
    </label>
  );
}

export function ExportControl(props: ExportControlProps) {
  return (
    <>
      <button type="button" class="secondary export-btn" onClick={props.openExport}>
        Export…
      </button>
      {props.exportChoices !== null && <ExportDialog {...props} choices={props.exportChoices} />}
    </>
  );
}

function ExportDialog(props: ExportControlProps & { choices: ExportChoices }) {
  const { choices, exportProgress: progress } = props;
  const running = progress !== null;
  const scopes: readonly { scope: ExportScope; label: string; disabled: boolean }[] = [
    { scope: "page", label: "Objects on this page", disabled: !props.hasPage },
    { scope: "all", label: "All objects of " + props.className, disabled: false },
  ];
  // Escape closes the dialog as Cancel does, except that it never ends a running export.
  const onKey = (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape" && !running) props.closeExport();
  };
  // The keyboard moves into the dialog when it opens.
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => box.current?.focus(), []);
  return (
    <div class="export-backdrop">
      <div
        ref={box}
        class="export-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="export-title"
        tabIndex={-1}
        onKeyDown={onKey}
      >
        <h2 id="export-title">Export objects</h2>
        <fieldset class="export-group" disabled={running}>
          <legend>Format</legend>
          {EXPORT_FORMATS.map(({ format, label }) => (
            <Fragment key={format}>
              <Choice
                name="exportFormat"
                label={label}
                checked={choices.format === format}
                disabled={false}
                choose={() => props.chooseExport({ format })}
              />
              {format === "csv" && <p class="export-note">{CSV_NOTE}</p>}
            </Fragment>
          ))}
        </fieldset>
        <fieldset class="export-group" disabled={running}>
          <legend>Objects</legend>
          {scopes.map(({ scope, label, disabled }) => (
            <Choice
              key={scope}
              name="exportScope"
              label={label}
              checked={choices.scope === scope}
              disabled={disabled}
              choose={() => props.chooseExport({ scope })}
            />
          ))}
        </fieldset>
        <label class="export-option export-vectors">
          <input
            type="checkbox"
            checked={choices.vectors}
            disabled={running}
            onChange={(event) => props.chooseExport({ vectors: event.currentTarget.checked })}
          />
          Include vectors
        </label>
        {progress !== null && (
          <div class="export-progress">
            <progress max={Math.max(progress.total ?? 0, progress.done, 1)} value={progress.total === null ? undefined : progress.done} />
            <span class="export-progress-text">{exportProgressText(progress)}</span>
          </div>
        )}
        <ErrorMessage text={props.exportError} />
        {props.exportSaved !== "" && (
          <p class="export-done" role="status">
            {props.exportSaved}
          </p>
        )}
        <div class="export-actions">
          <button
            type="button"
            class="secondary export-cancel"
            onClick={running ? props.cancelExport : props.closeExport}
          >
            {props.exportSaved !== "" ? "Close" : "Cancel"}
          </button>
          <button
            type="button"
            class="export-run"
            disabled={running || (choices.scope === "page" && !props.hasPage)}
            onClick={props.runExport}
          >
            {running ? "Exporting…" : "Export"}
          </button>
        </div>
      </div>
    </div>
  );
}
