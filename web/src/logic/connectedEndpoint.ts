// The endpoint and the authentication headers of a connection, taken from the form when Connect is
// pressed. Every request of the connection uses these, not whatever the fields hold by now, so that an
// edit of the URI or the key changes nothing until the next connect (and the cluster checks of that
// connect cover every request made on it).
import type { ConnectionType, HeaderRecord } from "../types";
import { endpointHostOf, normalizeEndpoint } from "./endpoint";
import { buildAuthHeaders } from "./auth";

export interface ConnectionFields {
  endpointInput: string;
  connectionType: ConnectionType;
  apiKey: string;
}

export interface ConnectedEndpoint {
  isCluster: boolean;
  baseUrl: string;
  endpointHost: string;
  authHeaders: HeaderRecord;
}

export function endpointOf(fields: ConnectionFields): ConnectedEndpoint {
  const baseUrl = normalizeEndpoint(fields.endpointInput);
  return {
    isCluster: fields.connectionType === "cluster",
    baseUrl,
    endpointHost: endpointHostOf(baseUrl),
    authHeaders: buildAuthHeaders(fields.apiKey),
  };
}

// The fields would connect elsewhere, or otherwise, than the connection does: the form says so.
export function fieldsPending(fields: ConnectionFields, connected: ConnectedEndpoint | null): boolean {
  if (connected === null) return false;
  const typed = endpointOf(fields);
  return (
    typed.isCluster !== connected.isCluster ||
    typed.baseUrl !== connected.baseUrl ||
    typed.authHeaders.Authorization !== connected.authHeaders.Authorization
  );
}
