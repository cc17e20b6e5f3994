// Reading JSON that came from outside: whether a value is a record (a JSON object, not an array or
// null), and a member of a value that may be none.

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// The member `name` of a record; undefined for anything else.
export function memberOf(value: unknown, name: string): unknown {
  return isRecord(value) ? value[name] : undefined;
}
