// The GraphQL console's chunk.
import type { TabCode } from "../tabCode";
import { GraphqlPanel, graphqlPanelProps } from "../panels/GraphqlPanel";
import { createGraphqlActions } from "../actions/graphql";

export const graphqlTab: TabCode = {
  render: (view) => <GraphqlPanel {...graphqlPanelProps(view)} />,
  createActions: createGraphqlActions,
};
