// The Raw tab's chunk.
import type { TabCode } from "../view";
import { RawPanel, rawPanelProps } from "../schema/RawPanel";

export const rawTab: TabCode = {
  render: (view) => <RawPanel {...rawPanelProps(view)} />,
};
