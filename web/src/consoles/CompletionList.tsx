// The consoles' suggestion list, and the keys that drive it from the field being typed in: Up and Down
// move, Enter or Tab accepts, Escape closes. Which item is marked is the list's own passing state.
import { useState } from "preact/hooks";

interface Completion<Item> {
  shown: boolean;
  active: number;
  // Opens the list (after typing) at its first item.
  open(): void;
  close(): void;
  // Handles the key when the list is shown; true when it did.
  onKey(event: KeyboardEvent): boolean;
  choose(index: number): void;
  items: readonly Item[];
}

export function useCompletion<Item>(items: readonly Item[], accept: (item: Item) => void): Completion<Item> {
  const [isOpen, setOpen] = useState(false);
  const [marked, setMarked] = useState(0);
  const shown = isOpen && items.length > 0;
  const active = Math.min(marked, items.length - 1);

  function choose(index: number): void {
    setOpen(false);
    accept(items[index]);
  }

  function onKey(event: KeyboardEvent): boolean {
    if (!shown || event.ctrlKey || event.metaKey || event.altKey) return false;
    switch (event.key) {
      case "ArrowDown":
        setMarked((active + 1) % items.length);
        break;
      case "ArrowUp":
        setMarked((active - 1 + items.length) % items.length);
        break;
      case "Enter":
      case "Tab":
        choose(active);
        break;
      case "Escape":
        setOpen(false);
        break;
      default:
        return false;
    }
    event.preventDefault();
    return true;
  }

  return {
    shown,
    active,
    items,
    open: () => {
      setOpen(true);
      setMarked(0);
    },
    close: () => setOpen(false),
    onKey,
    choose,
  };
}

export function CompletionList<Item>(props: { completion: Completion<Item>; label(item: Item): string }) {
  const { completion } = props;
  if (!completion.shown) return null;
  return (
    <ul class="completion-list" role="listbox">
      {completion.items.map((item, index) => (
        <li
          key={props.label(item)}
          role="option"
          aria-selected={index === completion.active}
          class={index === completion.active ? "completion-item active" : "completion-item"}
          // Chosen on mouse down, before the field loses its focus (which closes the list).
          onMouseDown={(event) => {
            event.preventDefault();
            completion.choose(index);
          }}
        >
          {props.label(item)}
        </li>
      ))}
    </ul>
  );
}
