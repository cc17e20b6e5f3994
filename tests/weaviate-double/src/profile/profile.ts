// The server generations the double can imitate. Each profile names the facts that differ between them;
// handlers ask the profile instead of testing version strings.

export type ProfileName = "1.40" | "1.39" | "1.28";
export const PROFILE_NAMES: readonly ProfileName[] = ["1.40", "1.39", "1.28"];

export type RestSearchMode = "on" | "near-text-only" | "off" | "absent";
export const REST_SEARCH_MODES: readonly RestSearchMode[] = ["on", "near-text-only", "off", "absent"];

export interface Profile {
  name: ProfileName;
  /** What GET /v1/meta reports. */
  version: string;
  /** REST Search when no mode is asked for; only servers that have the routes can switch them. */
  restSearch: RestSearchMode;
  /** Real servers keep classes in a map; the old double listed them in creation order. */
  shuffledClasses: boolean;
  /** Auto-schema creates the named vector "default" (with vectorizer none) instead of a legacy vector. */
  autoSchemaNamedVector: boolean;
  /** Vector index and class defaults a server of this generation fills in. */
  currentDefaults: boolean;
  /** Seed files added to seed/default.json when no seed is given. */
  seedExtras: string[];
  /** The gRPC API's JSON road when no setting is given; undefined: this generation has no such path. */
  grpcWeb?: boolean;
  /** Shards report `per_node_status` (the replication state of each node). */
  perNodeStatus: boolean;
}

const PROFILE_1_39: Profile = {
  name: "1.39",
  version: "1.39.9",
  restSearch: "off",
  shuffledClasses: true,
  autoSchemaNamedVector: true,
  currentDefaults: true,
  seedExtras: ["today.json"],
  grpcWeb: true,
  perNodeStatus: false,
};

export const PROFILES: Record<ProfileName, Profile> = {
  "1.40": { ...PROFILE_1_39, name: "1.40", version: "1.40.0", perNodeStatus: true },
  "1.39": PROFILE_1_39,
  "1.28": {
    name: "1.28",
    version: "1.28.4",
    restSearch: "absent",
    shuffledClasses: false,
    autoSchemaNamedVector: false,
    currentDefaults: false,
    seedExtras: [],
    perNodeStatus: false,
  },
};

export const DEFAULT_PROFILE: ProfileName = "1.39";
