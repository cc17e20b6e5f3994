// The connection: what the rail's form holds (endpoint, type, key, the class to connect to), a connect
// under way or how the last one failed, and what the connection has taught about its server.
import type { ClassRecord, ConnectionType, SchemaDocument } from "../types";
import { DEFAULT_API_KEY, DEFAULT_ENDPOINT } from "../settings";
import { lastOf, type SettersOf } from "../areaState";
import { endpointOf, fieldsPending, type ConnectedEndpoint } from "../logic/connectedEndpoint";
import { UNKNOWN_RIGHTS, type KeyRights } from "../logic/keyRights";
import { NO_ROAD_MEMORY, withAbsentRoad, type Road, type RoadMemory } from "../logic/roads";

export interface ConnectionState {
  endpointInput: string;
  connectionType: ConnectionType;
  apiKey: string;
  apiKeyVisible: boolean;
  // The one class to connect to, as typed; "" for the whole schema.
  targetClass: string;
  connecting: boolean;
  connectionError: string;
  // The line under that failure where its cause is known beyond the text (an untrusted certificate).
  connectionHint: string;
  // The roads of reading objects this connection's server refused for good (logic/roads.ts), keyed by
  // the connection's schema document.
  roadMemory: RoadMemory;
  // The endpoint and headers of the last successful connect, which every request of the connection
  // uses; null before one, and after a failed one.
  connected: ConnectedEndpoint | null;
  // The last attempt sent a key (a refusal without one asks for it).
  attemptWithKey: boolean;
  // The connection's last request got no answer of the server (a network failure, its time bound).
  unreachable: boolean;
  // The server's version from /v1/meta; "" until it is known.
  serverVersion: string;
  // What the connection's key may do (GET /v1/users/own-info).
  keyRights: KeyRights;
}

export const INITIAL_CONNECTION: Readonly<ConnectionState> = Object.freeze({
  endpointInput: DEFAULT_ENDPOINT,
  connectionType: "local",
  apiKey: DEFAULT_API_KEY,
  apiKeyVisible: false,
  targetClass: "",
  connecting: false,
  connectionError: "",
  connectionHint: "",
  roadMemory: NO_ROAD_MEMORY,
  connected: null,
  attemptWithKey: false,
  unreachable: false,
  serverVersion: "",
  keyRights: UNKNOWN_RIGHTS,
});

export type ConnectionSetters = SettersOf<ConnectionState>;

// The endpoint of the connection (the fields' before the first connect): what requests use.
interface ConnectionDerived extends ConnectedEndpoint {
  // The fields differ from the connection's: the form says they wait for Connect.
  pending: boolean;
  // An attempt runs towards another endpoint than the connected one: the old one's parts are dimmed.
  connectingElsewhere: boolean;
}

export type ConnectionView = ConnectionState & ConnectionDerived;

// The view of the connection, each derived value recomputed only when its own inputs change.
export function createConnectionView(): (state: ConnectionState) => ConnectionView {
  const typedOf = lastOf((endpointInput: string, connectionType: ConnectionType, apiKey: string) =>
    endpointOf({ endpointInput, connectionType, apiKey }),
  );
  const viewOf = lastOf((state: ConnectionState, typed: ConnectedEndpoint): ConnectionView => {
    const connected = state.connected;
    return {
      ...state,
      ...(connected ?? typed),
      pending: fieldsPending(state, connected),
      connectingElsewhere: state.connecting && connected !== null && typed.baseUrl !== connected.baseUrl,
    };
  });
  return (state) => viewOf(state, typedOf(state.endpointInput, state.connectionType, state.apiKey));
}

// A read found `road` absent on the connection whose schema this is.
export function rememberAbsentRoad(set: ConnectionSetters, schema: SchemaDocument | null, road: Road): void {
  set.setRoadMemory((memory) => withAbsentRoad(memory, schema, road));
}

export interface ConnectionActions {
  // Neither choice sends a request or drops the loaded schema.
  chooseConnectionType(type: ConnectionType): void;
  connect(): Promise<void>;
  // Ends the attempt under way at once, with nothing changed.
  cancelConnect(): void;
  resetClassWorkspace(cls: ClassRecord): void;
}
