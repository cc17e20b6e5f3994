// Initial values of the workbench state. WorkbenchApp starts from these; so do the action tests.
import { DEFAULT_API_KEY, DEFAULT_ENDPOINT, DEFAULT_REST_PATH } from "./settings";
import type { WorkbenchDerived, WorkbenchState } from "./view";
import { endpointHostOf, normalizeEndpoint } from "./logic/endpoint";
import { buildAuthHeaders } from "./logic/auth";
import { classesOf, currentClassOf, visibleClassesOf } from "./logic/schema";

export const INITIAL_STATE: Readonly<WorkbenchState> = Object.freeze({
  endpointInput: DEFAULT_ENDPOINT,
  connectionType: "local",
  apiKey: DEFAULT_API_KEY,
  apiKeyVisible: false,
  targetClass: "",
  classSearch: "",
  schema: null,
  selectedClassName: "",
  activeTab: "overview",
  tabCode: {},
  objects: [],
  objectsClass: "",
  objectsLoading: false,
  objectsError: "",
  resultLimit: 10,
  pageCursors: [],
  pageHasNext: false,
  objectCount: null,
  objectsView: "cards",
  tenants: null,
  tenantsError: "",
  tenant: "",
  targetVector: "",
  searchMode: "browse",
  searchText: "",
  certainty: 0.7,
  filterRows: [],
  graphqlQuery: "",
  graphqlResult: undefined,
  graphqlRunning: false,
  graphqlError: "",
  graphqlOffFor: null,
  graphqlHistory: [],
  restMethod: "GET",
  restPath: DEFAULT_REST_PATH,
  restBody: "{}",
  restSending: false,
  restAnswer: null,
  restError: "",
  restHistory: [],
  connecting: false,
  connectionError: "",
  insertPayload: "",
  insertMode: "batch",
  importFileName: "",
  importReading: "",
  insertSubmitting: false,
  insertResult: null,
  insertError: "",
  insertBatchSize: 100,
  insertProgress: null,
  insertReport: null,
  editingObjectId: null,
  editPayload: "",
  savingEdit: false,
  editError: "",
  pendingDeleteId: null,
  deleting: false,
  exportChoices: null,
  exportProgress: null,
  exportError: "",
});

export const STATE_KEYS = Object.keys(INITIAL_STATE) as readonly (keyof WorkbenchState)[];

// setObjects for objects: the name of a state variable's setter in WorkbenchSetters.
export function setterNameOf(key: keyof WorkbenchState): string {
  return "set" + key[0].toUpperCase() + key.slice(1);
}

// All derived values at once, without memoisation (WorkbenchApp memoises each on its own inputs).
export function deriveAll(state: WorkbenchState): WorkbenchDerived {
  const classes = classesOf(state.schema);
  const isCluster = state.connectionType === "cluster";
  const baseUrl = normalizeEndpoint(state.endpointInput);
  return {
    classes,
    visibleClasses: visibleClassesOf(classes, state.targetClass, state.classSearch),
    currentClass: currentClassOf(classes, state.selectedClassName),
    isCluster,
    baseUrl,
    endpointHost: endpointHostOf(baseUrl),
    authHeaders: buildAuthHeaders(isCluster, state.apiKey),
  };
}
