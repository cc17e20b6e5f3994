// The connection pill of the top bar: what is true of the connection now. An attempt under way comes
// first; then a failed connect; then, for a loaded schema, whether the connection's last request got
// an answer of the server.
import type { RequestOutcome } from "../transport/workbenchFetch";

export interface PillState {
  text: string;
  className: string;
}

export interface PillInput {
  connecting: boolean;
  connectionError: string;
  connected: boolean;
  // The connection's last request failed without an answer (a network failure or its time bound).
  unreachable: boolean;
}

export function connectionPill({ connecting, connectionError, connected, unreachable }: PillInput): PillState {
  if (connecting) return { text: "Connecting…", className: "connecting" };
  if (connectionError !== "") return { text: "Offline", className: "offline" };
  if (!connected) return { text: "Idle", className: "" };
  return unreachable ? { text: "Unreachable", className: "offline" } : { text: "Connected", className: "online" };
}

// Whether the connection counts as unreachable after a request that ended so; a cancelled request
// tells nothing.
export function unreachableAfter(before: boolean, outcome: RequestOutcome): boolean {
  if (outcome === "cancelled") return before;
  return outcome === "no-answer";
}
