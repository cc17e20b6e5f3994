// The Schema tab's chunk.
import type { TabCode } from "../view";
import { SchemaPanel, schemaPanelProps } from "../schema/SchemaPanel";

export const schemaTab: TabCode = {
  render: (view) => <SchemaPanel {...schemaPanelProps(view)} />,
};
