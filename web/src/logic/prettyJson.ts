// Every JSON text put into an editor or a result block: two blanks per level, one member or element
// per line, empty containers as {} and [], non-ASCII characters as they are. Request bodies are compact.
export function prettyJson(value: unknown): string {
  return JSON.stringify(value, null, 2) ?? "";
}

export function compactJson(value: unknown): string {
  return JSON.stringify(value) ?? "";
}
