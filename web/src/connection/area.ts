// The connection: what the rail's form holds (endpoint, type, key, the class to connect to), a connect
// under way or how the last one failed, and what the connection has taught about its server.
import type { ClassRecord, ConnectionType, HeaderRecord, SchemaDocument } from "../types";
import { DEFAULT_API_KEY, DEFAULT_ENDPOINT } from "../settings";
import { lastOf, type SettersOf } from "../areaState";
import { endpointHostOf, normalizeEndpoint } from "../logic/endpoint";
import { buildAuthHeaders } from "../logic/auth";

export interface ConnectionState {
  endpointInput: string;
  connectionType: ConnectionType;
  apiKey: string;
  apiKeyVisible: boolean;
  // The one class to connect to, as typed; "" for the whole schema.
  targetClass: string;
  connecting: boolean;
  connectionError: string;
  // The schema document of the connection on which a search found GraphQL switched off, else null.
  graphqlOffFor: SchemaDocument | null;
}

export const INITIAL_CONNECTION: Readonly<ConnectionState> = Object.freeze({
  endpointInput: DEFAULT_ENDPOINT,
  connectionType: "local",
  apiKey: DEFAULT_API_KEY,
  apiKeyVisible: false,
  targetClass: "",
  connecting: false,
  connectionError: "",
  graphqlOffFor: null,
});

export type ConnectionSetters = SettersOf<ConnectionState>;

export interface ConnectionDerived {
  isCluster: boolean;
  baseUrl: string;
  endpointHost: string;
  authHeaders: HeaderRecord;
}

export type ConnectionView = ConnectionState & ConnectionDerived;

// The view of the connection, each derived value recomputed only when its own inputs change.
export function createConnectionView(): (state: ConnectionState) => ConnectionView {
  const baseUrlOf = lastOf(normalizeEndpoint);
  const hostOf = lastOf(endpointHostOf);
  const headersOf = lastOf(buildAuthHeaders);
  const viewOf = lastOf(
    (state: ConnectionState, baseUrl: string, endpointHost: string, authHeaders: HeaderRecord): ConnectionView => ({
      ...state,
      isCluster: state.connectionType === "cluster",
      baseUrl,
      endpointHost,
      authHeaders,
    }),
  );
  return (state) => {
    const baseUrl = baseUrlOf(state.endpointInput);
    return viewOf(state, baseUrl, hostOf(baseUrl), headersOf(state.connectionType === "cluster", state.apiKey));
  };
}

// A search found GraphQL off on the connection whose schema this is.
export function rememberGraphqlOff(set: ConnectionSetters, schema: SchemaDocument | null): void {
  set.setGraphqlOffFor(schema);
}

export interface ConnectionActions {
  // Neither choice sends a request or drops the loaded schema.
  chooseConnectionType(type: ConnectionType): void;
  connect(): Promise<void>;
  resetClassWorkspace(cls: ClassRecord): void;
}
