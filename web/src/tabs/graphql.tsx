// The GraphQL console's chunk.
import type { TabCode } from "../view";
import { GraphqlPanel, graphqlPanelProps } from "../consoles/GraphqlPanel";
import { createGraphqlActions } from "../consoles/graphqlActions";

export const graphqlTab: TabCode = {
  render: (view) => <GraphqlPanel {...graphqlPanelProps(view)} />,
  createActions: createGraphqlActions,
};
