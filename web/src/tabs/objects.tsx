// The Objects tab's chunk: its panel, the listing and the searches.
import type { TabCode } from "../tabCode";
import { ObjectsPanel, objectsPanelProps } from "../panels/ObjectsPanel";
import { createObjectsActions } from "../actions/objects";

export const objectsTab: TabCode = {
  render: (view) => <ObjectsPanel {...objectsPanelProps(view)} />,
  createActions: createObjectsActions,
};
