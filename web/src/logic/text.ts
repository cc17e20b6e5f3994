// Database text shown in a cell: the value itself when it is a non-empty text, else a fixed stand-in.
export function textOr(value: unknown, fallback: string): string {
  if (typeof value === "string") return value === "" ? fallback : value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return fallback;
}
