// Ctrl+Enter runs a console (Cmd+Enter on macOS, where Ctrl+Enter is taken by the system).
export function isRunShortcut(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">): boolean {
  return event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey;
}

// A keydown handler for a console's whole tab: runs it on the shortcut, which then adds no line.
export function onRunShortcut(run: () => void) {
  return (event: KeyboardEvent): void => {
    if (!isRunShortcut(event)) return;
    event.preventDefault();
    run();
  };
}
