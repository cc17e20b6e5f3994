// The desktop host's script interface: hands a command call to the bridge object that the
// host places on the window before any page script runs. Loaded on first use only.
interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

export function invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
  const bridge = (window as unknown as { __KORVANE_HOST__?: HostBridge }).__KORVANE_HOST__;
  if (!bridge) return Promise.reject("desktop host bridge is not available");
  return bridge.invoke(command, args);
}
