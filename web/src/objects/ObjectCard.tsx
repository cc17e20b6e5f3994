// One object of the Objects tab: its id label, its JSON, and the edit and delete actions in their
// three states (rest, edit, confirm); a row of the objects table takes the same actions and editor.
import { useMemo } from "preact/hooks";
import type { ObjectRecord } from "../types";
import type { Setter } from "../areaState";
import type { ObjectsState } from "./area";
import { prettyJson } from "../logic/prettyJson";
import { cardClassOf, cardIdOf, idLabel } from "../logic/objectCards";
import { hitScoreText } from "../logic/hitScore";
import { ErrorMessage } from "../panels/ErrorMessage";
import { NOT_ALLOWED } from "../logic/keyRights";

// What every card of the list shares: the editing state and the actions on objects.
export interface ObjectCardContext
  extends Pick<ObjectsState, "editingObjectId" | "editPayload" | "savingEdit" | "editError" | "pendingDeleteId" | "deleting"> {
  // The class the list came from (logic/objectCards.ts cardClassOf).
  listClassName: string | undefined;
  // Whether the connection's key may update, or delete, objects of a class.
  may(action: "update_data" | "delete_data", className: string): boolean;
  setEditPayload: Setter<string>;
  startEdit(object: ObjectRecord, id: string): void;
  cancelEdit(): void;
  saveObjectEdit(id: string, className: string): void;
  askDelete(id: string): void;
  cancelDelete(): void;
  deleteObject(id: string, className: string): void;
  // The list's class keeps vectors, so that a search from one of its objects can run.
  canFindSimilar: boolean;
  findSimilar(object: ObjectRecord, id: string): void;
}

export interface ObjectCardProps {
  object: ObjectRecord;
  position: number; // counted from 1
  context: ObjectCardContext;
}

interface ButtonSpec {
  label: string;
  class: string;
  disabled?: boolean;
  title?: string;
  onClick(): void;
}

function ActionButtons({ buttons }: { buttons: readonly ButtonSpec[] }) {
  return (
    <div class="object-actions">
      {buttons.map((button, index) => (
        <button key={index} type="button" class={button.class} disabled={button.disabled} title={button.title} onClick={button.onClick}>
          {button.label}
        </button>
      ))}
    </div>
  );
}

export type CardState = "rest" | "edit" | "confirm";

// What a card (or a table row) of one object acts on, which state it is in, and its two buttons.
export function objectActionsOf(object: ObjectRecord, context: ObjectCardContext) {
  const id = cardIdOf(object);
  const cls = cardClassOf(object, context.listClassName);
  // An entry without an id is never the one being edited or deleted; edit wins over confirm.
  const state: CardState =
    id === null ? "rest" : id === context.editingObjectId ? "edit" : id === context.pendingDeleteId ? "confirm" : "rest";
  const cancel = (onClick: () => void): ButtonSpec => ({ label: "Cancel", class: "obj-btn secondary", onClick });

  let buttons: ButtonSpec[];
  if (id === null || state === "rest") {
    const allowed = (action: "update_data" | "delete_data") => cls === null || context.may(action, cls);
    const [edit, remove] = [allowed("update_data"), allowed("delete_data")];
    buttons = [
      {
        label: "Edit",
        class: "obj-btn obj-btn-edit",
        disabled: id === null || !edit,
        title: edit ? undefined : NOT_ALLOWED,
        onClick: () => id && context.startEdit(object, id),
      },
      {
        label: "Delete",
        class: "obj-btn obj-btn-danger-outline",
        disabled: id === null || !remove,
        title: remove ? undefined : NOT_ALLOWED,
        onClick: () => id && context.askDelete(id),
      },
    ];
    if (context.canFindSimilar) {
      const similar = () => id && context.findSimilar(object, id);
      buttons.unshift({ label: "Find similar", class: "obj-btn secondary find-similar", disabled: id === null, onClick: similar });
    }
  } else if (state === "edit") {
    buttons = [
      {
        label: context.savingEdit ? "Saving…" : "Save",
        class: "obj-btn obj-btn-save",
        disabled: context.savingEdit || cls === null,
        onClick: () => cls && context.saveObjectEdit(id, cls),
      },
      cancel(context.cancelEdit),
    ];
  } else {
    buttons = [
      {
        label: context.deleting ? "…" : "Confirm delete",
        class: "obj-btn obj-btn-danger",
        disabled: context.deleting || cls === null,
        onClick: () => cls && context.deleteObject(id, cls),
      },
      cancel(context.cancelDelete),
    ];
  }
  return { id, state, actions: <ActionButtons buttons={buttons} /> };
}

// The editor of the object being edited, with the message of a failed save above it.
export function ObjectEditBody({ context }: { context: ObjectCardContext }) {
  return (
    <div class="object-edit-body">
      <ErrorMessage text={context.editError} />
      <textarea
        class="object-edit-textarea"
        value={context.editPayload}
        spellcheck={false}
        onInput={(event) => context.setEditPayload(event.currentTarget.value)}
      />
    </div>
  );
}

export function ObjectCard({ object, position, context }: ObjectCardProps) {
  // Typing anywhere redraws every card; the JSON of an unchanged object is written once.
  const json = useMemo(() => prettyJson(object), [object]);
  const { id, state, actions } = objectActionsOf(object, context);
  const score = hitScoreText(object);
  return (
    <article class="object-card">
      <div class="object-card-header">
        <span class="object-id" title={id ?? undefined}>
          {idLabel(id, position)}
        </span>
        {score !== undefined && <span class="hit-score">{score}</span>}
        {actions}
      </div>
      {state === "edit" ? <ObjectEditBody context={context} /> : <pre class="object-pre">{json}</pre>}
    </article>
  );
}
