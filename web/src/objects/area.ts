// The Objects tab: the listed or searched objects and their pages and count, the search and its
// filters, the cards or the table, the edit and delete of one object, and the export.
import type { ObjectRecord, ObjectsView, SearchMode } from "../types";
import type { SettersOf } from "../areaState";
import type { FilterOperator, FilterRow } from "../logic/filters";
import type { ExportChoices, ExportProgress } from "../logic/exportPages";

export interface ObjectsState {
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
  // Objects in the current class (and tenant); null when unknown, and while a search's hits are shown.
  objectCount: number | null;
  // The hits of the search shown; null when the shown objects are a listing (or nothing).
  searchHits: number | null;
  // The shown objects as cards or as a table.
  objectsView: ObjectsView;
  // The named vector semantic and hybrid searches target; "" for none.
  targetVector: string;
  searchMode: SearchMode;
  searchText: string;
  certainty: number;
  // The order of Browse (logic/sortOrder.ts); "" for the server's own.
  sortValue: string;
  // The weight of a hybrid search's vector part (0 keyword only, 1 vector only).
  alpha: number;
  // The filter rows (logic/filters.ts), And-ed into every listing, search and count of the current
  // class; they belong to that class and go when another becomes current.
  filterRows: readonly FilterRow[];
  editingObjectId: string | null;
  editPayload: string;
  savingEdit: boolean;
  editError: string;
  pendingDeleteId: string | null;
  deleting: boolean;
  // The export dialog's choices while it is open (else null), the export under way, how the last
  // one failed, and the receipt of the last complete one ("Saved … to …", shown until the dialog
  // closes) (logic/exportPages.ts).
  exportChoices: ExportChoices | null;
  exportProgress: ExportProgress | null;
  exportError: string;
  exportSaved: string;
}

export const INITIAL_OBJECTS: Readonly<ObjectsState> = Object.freeze({
  objects: [],
  objectsClass: "",
  objectsLoading: false,
  objectsError: "",
  resultLimit: 10,
  pageCursors: [],
  pageHasNext: false,
  objectCount: null,
  searchHits: null,
  objectsView: "cards",
  targetVector: "",
  searchMode: "browse",
  searchText: "",
  certainty: 0.7,
  alpha: 0.5,
  sortValue: "",
  filterRows: [],
  editingObjectId: null,
  editPayload: "",
  savingEdit: false,
  editError: "",
  pendingDeleteId: null,
  deleting: false,
  exportChoices: null,
  exportProgress: null,
  exportError: "",
  exportSaved: "",
});

export type ObjectsSetters = SettersOf<ObjectsState>;

// Another class became current: filters name the properties of the class they were made for; the pages
// seen were those of the class before (its cursors or a filter's offsets), so the pager starts again
// with the next listing.
export function forgetClassFilters(set: ObjectsSetters): void {
  set.setFilterRows([]);
  set.setSortValue("");
  set.setPageCursors([]);
}

// Another tenant was chosen: the listed objects, their pages and count belong to the tenant they were
// read from.
export function forgetListedObjects(set: ObjectsSetters): void {
  set.setObjects([]);
  set.setObjectsError("");
  set.setPageCursors([]);
  set.setPageHasNext(false);
  set.setObjectCount(null);
  set.setSearchHits(null);
}

export interface ObjectsActions {
  // Lists the first page of the current class (and tenant, and filter), and counts its objects; a
  // click on the Objects tab runs it.
  loadObjects(): Promise<void>;
  nextPage(): Promise<void>;
  previousPage(): Promise<void>;
  // A new limit: the next listing starts again at the first page.
  chooseResultLimit(limit: number): void;
  // Another order: likewise.
  chooseSort(value: string): void;
  // Lists in browse mode; searches with the chosen mode otherwise.
  runSearch(): Promise<void>;
  // Searches from the object of a card (its id): the objects nearest to it, itself first.
  findSimilar(object: ObjectRecord, id: string): Promise<void>;
  clearObjects(): void;
  startEdit(object: ObjectRecord, id: string): void;
  cancelEdit(): void;
  saveObjectEdit(id: string, className: string): Promise<void>;
  askDelete(id: string): void;
  cancelDelete(): void;
  deleteObject(id: string, className: string): Promise<void>;
  // A write changed class `className`: its count is asked again where it is the listed class.
  recountObjects(className: string): void;
}

export interface FilterActions {
  addFilter(): void;
  removeFilter(key: number): void;
  chooseFilterProperty(key: number, property: string): void;
  chooseFilterOperator(key: number, operator: FilterOperator): void;
  setFilterValue(key: number, value: string): void;
}

export interface ExportActions {
  // Opens the dialog, with the page as the scope when objects are shown.
  openExport(): void;
  chooseExport(choices: Partial<ExportChoices>): void;
  // Closes the dialog; not while an export runs (its Cancel stops the export first).
  closeExport(): void;
  runExport(): Promise<void>;
  // Ends a running export after the page in flight; nothing is saved.
  cancelExport(): void;
}
