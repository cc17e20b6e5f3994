// Names the page writes into its own GraphQL queries (classes, properties, named vectors) come from
// the server's schema. Weaviate only ever gives GraphQL names; any other text, from a broken or hostile
// server, could rewrite the query around it, so it is never written there: a property is left out of a
// selection, and a query of such a class is refused.
const NAME = /^[_A-Za-z][_0-9A-Za-z]*$/;

export function isGraphqlName(name: unknown): name is string {
  return typeof name === "string" && NAME.test(name);
}

// The class name as the query writes it; fails for a name GraphQL cannot hold.
export function graphqlClassName(name: string): string {
  if (!isGraphqlName(name)) throw new Error("The class name " + JSON.stringify(name) + " cannot be written in a GraphQL query.");
  return name;
}

// Makes the typed text a GraphQL string body. Backslashes first, or the backslashes added in front
// of the quotes would be doubled again.
export function escapeSearchText(text: string): string {
  return text.replaceAll("\\", "\\\\").replaceAll('"', '\\"');
}
