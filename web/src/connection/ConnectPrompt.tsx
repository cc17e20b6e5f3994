// Shown in place of a tab that needs a loaded class.
export function ConnectPrompt() {
  return <section class="content-panel empty-state large">Connect to Weaviate to begin exploring your vector database.</section>;
}
