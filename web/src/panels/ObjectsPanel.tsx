// Slot for the Objects tab (listing, search, editing and deletion). Its props are chosen from the view in objectsPanelProps, so that
// WorkbenchApp needs no change when the panel grows; its actions live in actions/objects.ts.
import type { WorkbenchView } from "../view";

export interface ObjectsPanelProps {
  className: string | undefined;
}

export function objectsPanelProps(view: WorkbenchView): ObjectsPanelProps {
  return { className: view.currentClass?.class };
}

export function ObjectsPanel(_props: ObjectsPanelProps) {
  return <p class="empty-state" data-slot="objects" />;
}
