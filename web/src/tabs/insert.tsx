// The Insert tab's chunk: its panel with the windowed editor, file import and submission.
import type { TabCode } from "../view";
import { InsertPanel, insertPanelProps } from "../insert/InsertPanel";
import { createInsertActions } from "../insert/actions";

export const insertTab: TabCode = {
  render: (view) => <InsertPanel {...insertPanelProps(view)} />,
  createActions: createInsertActions,
};
