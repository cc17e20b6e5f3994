// The state one running double shares between its handlers.

import type { Backup } from "./api/backups.js";
import type { Role, User } from "./auth/rbac.js";
import { Database } from "./db/store.js";
import { ClassOrderer } from "./profile/order.js";
import { Profile, RestSearchMode } from "./profile/profile.js";

export interface DoubleContext {
  db: Database;
  profile: Profile;
  /** The API key required as "Authorization: Bearer KEY"; undefined for anonymous access. */
  apiKey?: string;
  /** RBAC users, each with its own key and roles; undefined: every valid key may do everything. */
  users?: User[];
  /** Backups made since the start (or the last reset), by id. */
  backups: Map<string, Backup>;
  /** Roles created through the roles API since the start (or the last reset). */
  createdRoles: Role[];
  graphqlEnabled: boolean;
  restSearch: RestSearchMode;
  classOrder: ClassOrderer;
  /** AUTOSCHEMA_ENABLED: writes to an unknown class or property create it. */
  autoSchema: boolean;
  /** The gRPC API's JSON road (`/v1/grpc-web/weaviate.v1.Weaviate/<Method>`); false where the profile has no such path. */
  grpcWeb: boolean;
  /** QUERY_DEFAULTS_LIMIT: the REST listing's default page size. */
  defaultLimit: number;
  /** QUERY_MAXIMUM_RESULTS: offset + limit may not exceed this. */
  maxResults: number;
  /** The GraphQL Get default limit. */
  graphqlDefaultLimit: number;
}
