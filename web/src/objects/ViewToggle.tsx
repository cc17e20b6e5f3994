// Cards or Table: how the Objects tab shows its list.
import type { ObjectsView } from "../types";

const VIEWS: readonly { view: ObjectsView; label: string }[] = [
  { view: "cards", label: "Cards" },
  { view: "table", label: "Table" },
];

export function ViewToggle(props: { view: ObjectsView; choose(view: ObjectsView): void }) {
  return (
    <div class="view-toggle" role="group" aria-label="Show objects as">
      {VIEWS.map(({ view, label }) => (
        <button
          key={view}
          type="button"
          class={view === props.view ? "view-toggle-option active" : "view-toggle-option"}
          aria-pressed={view === props.view}
          onClick={() => props.choose(view)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
