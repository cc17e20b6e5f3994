// The Raw tab: the current class record exactly as the database sent it.
import type { ClassRecord } from "../types";
import type { WorkbenchView } from "../view";
import { prettyJson } from "../logic/prettyJson";

interface RawPanelProps {
  cls: ClassRecord | undefined;
}

export function rawPanelProps(view: WorkbenchView): RawPanelProps {
  const { schema } = view;
  return { cls: schema.currentClass };
}

export function RawPanel({ cls }: RawPanelProps) {
  if (!cls) return null;
  return <pre class="raw-schema">{prettyJson(cls)}</pre>;
}
