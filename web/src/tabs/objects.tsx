// The Objects tab's chunk: its panel, the listing, the searches, the filters and the export.
import type { TabCode } from "../view";
import { ObjectsPanel, objectsPanelProps } from "../objects/ObjectsPanel";
import { createObjectsActions } from "../objects/actions";
import { createExportActions } from "../objects/exportActions";
import { createFilterActions } from "../objects/filterActions";

export const objectsTab: TabCode = {
  render: (view) => <ObjectsPanel {...objectsPanelProps(view)} />,
  createActions: (ctx) => ({ ...createObjectsActions(ctx), ...createFilterActions(ctx), ...createExportActions(ctx) }),
};
