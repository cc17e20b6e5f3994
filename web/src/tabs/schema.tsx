// The Schema tab's chunk.
import type { TabCode } from "../tabCode";
import { SchemaPanel, schemaPanelProps } from "../panels/SchemaPanel";

export const schemaTab: TabCode = {
  render: (view) => <SchemaPanel {...schemaPanelProps(view)} />,
};
