// The Insert tab's chunk: its panel with the windowed editor, file import and submission.
import type { TabCode } from "../tabCode";
import { InsertPanel, insertPanelProps } from "../panels/InsertPanel";
import { createInsertActions } from "../actions/insert";

export const insertTab: TabCode = {
  render: (view) => <InsertPanel {...insertPanelProps(view)} />,
  createActions: createInsertActions,
};
