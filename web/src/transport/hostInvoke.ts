// The host's invoke function, loaded from its own module on first use and cached for the page's life.
export type HostInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

let cachedInvoke: HostInvoke | undefined;

export function isDesktopHost(): boolean {
  return typeof window !== "undefined" && "__KORVANE_HOST__" in window && !!(window as any).__KORVANE_HOST__;
}

export async function loadHostInvoke(): Promise<HostInvoke | undefined> {
  if (!isDesktopHost()) return undefined;
  if (cachedInvoke) return cachedInvoke;
  const core = await import("../host/core");
  cachedInvoke = core.invoke;
  return cachedInvoke;
}
