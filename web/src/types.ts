// Records as the database sends them, and the value types of the workbench state.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };
export type JsonObject = { [key: string]: JsonValue };

export interface PropertyRecord {
  name: string;
  description?: string;
  dataType?: string[] | null;
  tokenization?: string;
  indexFilterable?: boolean;
  indexSearchable?: boolean;
  [member: string]: unknown;
}

export interface ClassRecord {
  class: string;
  description?: string;
  vectorizer?: string;
  vectorIndexType?: string;
  replicationConfig?: { factor?: number; [member: string]: unknown } | null;
  vectorConfig?: unknown;
  multiTenancyConfig?: unknown;
  properties?: PropertyRecord[] | null;
  [member: string]: unknown;
}

export interface SchemaDocument {
  classes?: ClassRecord[] | null;
  [member: string]: unknown;
}

// REST listing: id, class, properties and more; GraphQL Get: selected properties plus _additional.
export interface ObjectRecord {
  id?: string;
  class?: string;
  properties?: JsonObject | null;
  _additional?: { id?: string; distance?: number; [member: string]: unknown };
  [member: string]: unknown;
}

// A tenant as the workbench shows it: its state in today's words (ACTIVE, INACTIVE, OFFLOADED, ...).
export interface TenantRecord {
  name: string;
  state: string;
}

export interface InsertResult {
  success: number;
  failed: number;
  errors: string[];
}

export type ConnectionType = "local" | "cluster";
export type TabId = "overview" | "schema" | "objects" | "insert" | "graphql" | "rest" | "raw";
export type SearchMode = "browse" | "semantic" | "hybrid" | "keyword" | "vector";

// How the Objects tab shows its list.
export type ObjectsView = "cards" | "table";
export type InsertMode = "schema" | "object" | "batch";
export type HeaderRecord = Record<string, string>;
