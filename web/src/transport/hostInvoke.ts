// The desktop host's invoke function, loaded from its own module on first use and cached for the page's life.
export type HostInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

let cachedInvoke: HostInvoke | undefined;

// The desktop host places its bridge object on the window before any page script runs.
export function isDesktopHost(): boolean {
  return typeof window !== "undefined" && !!(window as { __KORVANE_HOST__?: unknown }).__KORVANE_HOST__;
}

// A request that starts while the first load is still under way loads the module again and gets the same one.
export async function loadHostInvoke(): Promise<HostInvoke | undefined> {
  if (!isDesktopHost()) return undefined;
  if (cachedInvoke) return cachedInvoke;
  const core = await import("../host/core");
  cachedInvoke = core.invoke;
  return cachedInvoke;
}
