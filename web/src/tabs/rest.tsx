// The REST console's chunk.
import type { TabCode } from "../view";
import { RestPanel, restPanelProps } from "../consoles/RestPanel";
import { createRestActions } from "../consoles/restActions";

export const restTab: TabCode = {
  render: (view) => <RestPanel {...restPanelProps(view)} />,
  createActions: createRestActions,
};
