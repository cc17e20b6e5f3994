// The REST console's chunk.
import type { TabCode } from "../tabCode";
import { RestPanel, restPanelProps } from "../panels/RestPanel";
import { createRestActions } from "../actions/rest";

export const restTab: TabCode = {
  render: (view) => <RestPanel {...restPanelProps(view)} />,
  createActions: createRestActions,
};
