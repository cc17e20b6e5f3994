// The Objects tab's chunk: its panel, the listing, the searches, the filters and the export.
import type { TabCode } from "../tabCode";
import { ObjectsPanel, objectsPanelProps } from "../panels/ObjectsPanel";
import { createObjectsActions } from "../actions/objects";
import { createExportActions } from "../actions/export";
import { createFilterActions } from "../actions/filters";

export const objectsTab: TabCode = {
  render: (view) => <ObjectsPanel {...objectsPanelProps(view)} />,
  createActions: (ctx) => ({ ...createObjectsActions(ctx), ...createFilterActions(ctx), ...createExportActions(ctx) }),
};
