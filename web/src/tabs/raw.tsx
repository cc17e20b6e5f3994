// The Raw tab's chunk.
import type { TabCode } from "../tabCode";
import { RawPanel, rawPanelProps } from "../panels/RawPanel";

export const rawTab: TabCode = {
  render: (view) => <RawPanel {...rawPanelProps(view)} />,
};
