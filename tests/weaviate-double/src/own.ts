// Lookups by names that come from requests ("constructor", "__proto__", "toString" are valid property
// names): only own keys count, and writes never touch a prototype.

export function own<T>(obj: Record<string, T> | null | undefined, key: string): T | undefined {
  return obj && Object.prototype.hasOwnProperty.call(obj, key) ? obj[key] : undefined;
}

export function setOwn(target: Record<string, unknown>, key: string, value: unknown): void {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}
