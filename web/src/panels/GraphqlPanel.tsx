// Slot for the GraphQL console. Its props are chosen from the view in graphqlPanelProps, so that
// WorkbenchApp needs no change when the panel grows; its actions live in actions/graphql.ts.
import type { WorkbenchView } from "../view";

export interface GraphqlPanelProps {
  className: string | undefined;
}

export function graphqlPanelProps(view: WorkbenchView): GraphqlPanelProps {
  return { className: view.currentClass?.class };
}

export function GraphqlPanel(_props: GraphqlPanelProps) {
  return <p class="empty-state" data-slot="graphql" />;
}
