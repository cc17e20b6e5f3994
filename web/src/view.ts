// The shape of the workbench as the actions and panels see it: the state variables, the values derived
// from them, their setters, and the actions. WorkbenchApp owns the values; everything else receives them.
import type {
  ClassRecord,
  ConnectionType,
  HeaderRecord,
  InsertMode,
  InsertResult,
  JsonValue,
  ObjectRecord,
  ObjectsView,
  SchemaDocument,
  SearchMode,
  TabId,
  TenantRecord,
} from "./types";
import type { WorkbenchFetch } from "./transport/workbenchFetch";
import type { LazyTabId, TabCode, TabCodeStates } from "./tabCode";
// Each tab's actions module declares its own interface; they meet here.
import type { ObjectsActions } from "./actions/objects";
import type { InsertActions } from "./actions/insert";
import type { GraphqlActions } from "./actions/graphql";
import type { ConnectionActions } from "./actions/connection";
import type { NavigationActions } from "./actions/navigation";
import type { TenantActions } from "./actions/tenants";
import type { RestActions } from "./actions/rest";
import type { ExportActions } from "./actions/export";
import type { FilterActions } from "./actions/filters";
import type { RestAnswer, RestMethod } from "./logic/restConsole";
import type { GraphqlRun, RestRun } from "./logic/consoleHistory";
import type { InsertProgress, InsertReport } from "./logic/insertReport";
import type { FilterRow } from "./logic/filters";
import type { ExportChoices, ExportProgress } from "./logic/exportPages";

export interface WorkbenchState {
  endpointInput: string;
  connectionType: ConnectionType;
  apiKey: string;
  apiKeyVisible: boolean;
  targetClass: string;
  classSearch: string;
  schema: SchemaDocument | null;
  selectedClassName: string;
  activeTab: TabId;
  tabCode: TabCodeStates;
  objects: readonly ObjectRecord[];
  // The class the shown objects came from (the listed or searched one), whatever the rail shows now;
  // "" before any arrived.
  objectsClass: string;
  objectsLoading: boolean;
  objectsError: string;
  resultLimit: number;
  // The cursors of the browsed pages, the shown page's last (see logic/objectPages.ts); none when the
  // cards are not a page of the listing (a search, or nothing listed yet).
  pageCursors: readonly string[];
  // The shown page was full, so there may be a page after it.
  pageHasNext: boolean;
  // Objects in the current class (and tenant); null when unknown.
  objectCount: number | null;
  // The shown objects as cards or as a table.
  objectsView: ObjectsView;
  // The tenants of a multi-tenant current class, sorted (logic/tenants.ts); null for any other class,
  // before they load, or when loading failed (then tenantsError says why).
  tenants: readonly TenantRecord[] | null;
  tenantsError: string;
  // The chosen tenant; "" when there is none.
  tenant: string;
  // The named vector semantic and hybrid searches target; "" for none.
  targetVector: string;
  searchMode: SearchMode;
  searchText: string;
  certainty: number;
  // The Objects tab's filter rows (logic/filters.ts), And-ed into every listing, search and count of
  // the current class; they belong to that class and go when another becomes current.
  filterRows: readonly FilterRow[];
  graphqlQuery: string;
  graphqlResult: JsonValue | undefined;
  graphqlRunning: boolean;
  graphqlError: string;
  // The schema document of the connection on which a search found GraphQL switched off, else null.
  graphqlOffFor: SchemaDocument | null;
  // The consoles' runs, newest first (logic/consoleHistory.ts).
  graphqlHistory: readonly GraphqlRun[];
  // The REST console: the request being written, the last answer (its body shown whatever its status),
  // and a failure that left no answer.
  restMethod: RestMethod;
  restPath: string;
  restBody: string;
  restSending: boolean;
  restAnswer: RestAnswer | null;
  restError: string;
  restHistory: readonly RestRun[];
  connecting: boolean;
  connectionError: string;
  insertPayload: string;
  insertMode: InsertMode;
  importFileName: string;
  // The name of the file being read and converted for the editor, empty when none is.
  importReading: string;
  insertSubmitting: boolean;
  insertResult: InsertResult | null;
  insertError: string;
  // Objects per request when a batch is sent in chunks; the progress of a chunked run while it runs,
  // and its report after (logic/insertReport.ts).
  insertBatchSize: number;
  insertProgress: InsertProgress | null;
  insertReport: InsertReport | null;
  editingObjectId: string | null;
  editPayload: string;
  savingEdit: boolean;
  editError: string;
  pendingDeleteId: string | null;
  deleting: boolean;
  // The export dialog's choices while it is open (else null), the export under way, and how the last
  // one failed (logic/exportPages.ts).
  exportChoices: ExportChoices | null;
  exportProgress: ExportProgress | null;
  exportError: string;
}

export interface WorkbenchDerived {
  classes: readonly ClassRecord[];
  visibleClasses: readonly ClassRecord[];
  currentClass: ClassRecord | undefined;
  isCluster: boolean;
  baseUrl: string;
  endpointHost: string;
  authHeaders: HeaderRecord;
}

export type WorkbenchSnapshot = WorkbenchState & WorkbenchDerived;

export type Setter<T> = (value: T | ((previous: T) => T)) => void;

// setEndpointInput, setConnectionType, ... one per state variable; all stable for the page's life.
export type WorkbenchSetters = {
  [K in keyof WorkbenchState as `set${Capitalize<K & string>}`]: Setter<WorkbenchState[K]>;
};

// What every actions module receives. `get` returns the state as last drawn, so an action reads the
// values at the moment it runs (also after an await); `actions` reaches the actions of other modules.
export interface ActionContext {
  get(): WorkbenchSnapshot;
  set: WorkbenchSetters;
  fetch: WorkbenchFetch;
  isDesktopHost(): boolean;
  // Imports the chunk of a tab's code (see tabCode.ts).
  importTab(tab: LazyTabId): Promise<TabCode>;
  actions(): WorkbenchActions;
  // A tab's actions exist once its chunk has arrived; its panel is drawn only after that.
  addActions(more: Partial<WorkbenchActions>): void;
}

export type WorkbenchActions = ConnectionActions &
  NavigationActions &
  TenantActions &
  ObjectsActions &
  FilterActions &
  ExportActions &
  InsertActions &
  GraphqlActions &
  RestActions;

// Everything a panel's props are chosen from.
export type WorkbenchView = WorkbenchSnapshot & { set: WorkbenchSetters; actions: WorkbenchActions };
