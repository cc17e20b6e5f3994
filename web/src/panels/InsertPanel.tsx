// Slot for the Insert tab (templated editor, file import, submission). Its props are chosen from the view in insertPanelProps, so that
// WorkbenchApp needs no change when the panel grows; its actions live in actions/insert.ts.
import type { WorkbenchView } from "../view";

export interface InsertPanelProps {
  className: string | undefined;
}

export function insertPanelProps(view: WorkbenchView): InsertPanelProps {
  return { className: view.currentClass?.class };
}

export function InsertPanel(_props: InsertPanelProps) {
  return <p class="empty-state" data-slot="insert" />;
}
