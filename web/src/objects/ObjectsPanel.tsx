// The Objects tab: the search mode chips, the query field, Limit and Certainty, Search and Clear,
// the error line and the objects, as cards or as a table. Its actions live in actions/objects.ts.
import type { JSX } from "preact";
import type { ClassRecord, ObjectsView, SearchMode } from "../types";
import type { WorkbenchView } from "../view";
import type { Setter } from "../areaState";
import type { ObjectsState } from "./area";
import { scopeChoicesOf } from "../state";
import { classNamed, hasVectorizer, hasVectors, searchTargetsOf, vectorTargetsOf } from "../logic/schema";
import { hasNoTenants } from "../logic/tenants";
import { ALPHAS, CERTAINTIES, RESULT_LIMITS, formatCertainty } from "../logic/searchQuery";
import { mayHaveNextPage, objectCountText, pageRangeText, resultCountText } from "../logic/objectPages";
import { searchTargetOf } from "../logic/requestScope";
import { mayDo } from "../logic/keyRights";
import { sortOptionsOf, sortOrderOf, sortValueOf, type SortOption } from "../logic/sortOrder";
import { ObjectCard, type ObjectCardContext } from "./ObjectCard";
import { ObjectsTable } from "./ObjectsTable";
import { ViewToggle } from "./ViewToggle";
import { ErrorMessage } from "../panels/ErrorMessage";
import { ExportControl, exportControlProps, type ExportControlProps } from "./ExportDialog";
import { FilterBar, filterBarProps, type FilterBarProps } from "./FilterBar";

export interface ObjectsPanelProps
  extends Pick<
    ObjectsState,
    | "objects"
    | "objectsLoading"
    | "objectsError"
    | "resultLimit"
    | "searchMode"
    | "searchText"
    | "certainty"
    | "alpha"
    | "pageCursors"
    | "pageHasNext"
    | "objectCount"
    | "searchHits"
    | "objectsView"
    | "sortValue"
  > {
  classHasVectorizer: boolean;
  classHasVectors: boolean;
  // A multi-tenant class that has no tenants: nothing to list.
  noTenants: boolean;
  // The named vectors a search can target (two or more), and the one chosen.
  targets: readonly string[];
  target: string | undefined;
  setTargetVector: Setter<string>;
  nextPage(): void;
  previousPage(): void;
  cards: ObjectCardContext;
  classes: readonly ClassRecord[];
  setObjectsView: Setter<ObjectsView>;
  chooseResultLimit(limit: number): void;
  sortOptions: readonly SortOption[];
  chooseSort(value: string): void;
  setSearchMode: Setter<SearchMode>;
  setSearchText: Setter<string>;
  setCertainty: Setter<number>;
  setAlpha: Setter<number>;
  runSearch(): void;
  clearObjects(): void;
  exporting: ExportControlProps;
  filters: FilterBarProps;
}

export function objectsPanelProps(view: WorkbenchView): ObjectsPanelProps {
  const { connection, schema, objects, tenants, set, actions } = view;
  return {
    objects: objects.objects,
    objectsLoading: objects.objectsLoading,
    objectsError: objects.objectsError,
    resultLimit: objects.resultLimit,
    searchMode: objects.searchMode,
    searchText: objects.searchText,
    certainty: objects.certainty,
    alpha: objects.alpha,
    pageCursors: objects.pageCursors,
    pageHasNext: objects.pageHasNext,
    objectCount: objects.objectCount,
    searchHits: objects.searchHits,
    objectsView: objects.objectsView,
    setObjectsView: set.objects.setObjectsView,
    classes: schema.classes,
    classHasVectorizer: hasVectorizer(schema.currentClass),
    classHasVectors: hasVectors(schema.currentClass),
    noTenants: hasNoTenants(tenants),
    targets: objects.searchMode === "vector" ? vectorTargetsOf(schema.currentClass) : searchTargetsOf(schema.currentClass),
    target: searchTargetOf(scopeChoicesOf(view), objects.searchMode === "vector" ? "vector" : "text")?.targetVector,
    setTargetVector: set.objects.setTargetVector,
    nextPage: () => void actions.nextPage(),
    previousPage: () => void actions.previousPage(),
    cards: {
      listClassName: objects.objectsClass || undefined,
      may: (action, name) => mayDo(connection.keyRights, action, name, tenants.tenant),
      editingObjectId: objects.editingObjectId,
      editPayload: objects.editPayload,
      savingEdit: objects.savingEdit,
      editError: objects.editError,
      pendingDeleteId: objects.pendingDeleteId,
      deleting: objects.deleting,
      setEditPayload: set.objects.setEditPayload,
      startEdit: actions.startEdit,
      cancelEdit: actions.cancelEdit,
      saveObjectEdit: (id, name) => void actions.saveObjectEdit(id, name),
      askDelete: actions.askDelete,
      cancelDelete: actions.cancelDelete,
      deleteObject: (id, name) => void actions.deleteObject(id, name),
      canFindSimilar: hasVectors(classNamed(schema.classes, objects.objectsClass) ?? schema.currentClass),
      findSimilar: (object, id) => void actions.findSimilar(object, id),
    },
    chooseResultLimit: actions.chooseResultLimit,
    sortValue: sortValueOf(sortOrderOf(objects.sortValue, schema.currentClass)),
    sortOptions: sortOptionsOf(schema.currentClass),
    chooseSort: actions.chooseSort,
    setSearchMode: set.objects.setSearchMode,
    setSearchText: set.objects.setSearchText,
    setCertainty: set.objects.setCertainty,
    setAlpha: set.objects.setAlpha,
    runSearch: () => void actions.runSearch(),
    clearObjects: actions.clearObjects,
    exporting: exportControlProps(view),
    filters: filterBarProps(view),
  };
}

// What a mode needs of the class: a vectorizer (to turn the text into a vector), or vectors at all.
const MODES: readonly { mode: SearchMode; label: string; needs?: "vectorizer" | "vectors"; placeholder: string }[] = [
  { mode: "browse", label: "Browse", placeholder: "" },
  { mode: "semantic", label: "Semantic", needs: "vectorizer", placeholder: "e.g. movies about robots and AI" },
  { mode: "hybrid", label: "Hybrid", needs: "vectorizer", placeholder: "Hybrid query…" },
  { mode: "keyword", label: "Keyword", placeholder: "Keyword query…" },
  { mode: "vector", label: "Vector", needs: "vectors", placeholder: "A JSON array of numbers, e.g. [0.12, -0.4, 0.33]" },
];

function modeUnavailable(props: ObjectsPanelProps, needs: "vectorizer" | "vectors" | undefined): string | undefined {
  if (needs === "vectorizer" && !props.classHasVectorizer) return " search requires a vectorizer. This class uses none.";
  if (needs === "vectors" && !props.classHasVectors) return " search requires vectors. This class has none.";
  return undefined;
}

// A captioned select of fixed numbers (Limit, Certainty, Alpha).
function NumberChoice(props: {
  caption: string;
  selectClass?: string;
  value: number;
  choices: readonly number[];
  show(value: number): string;
  choose(value: number): void;
}) {
  return (
    <label class="search-control-group">
      {props.caption}
      <select class={props.selectClass} value={String(props.value)} onChange={(event) => props.choose(Number(event.currentTarget.value))}>
        {props.choices.map((choice) => (
          <option key={choice} value={String(choice)}>
            {props.show(choice)}
          </option>
        ))}
      </select>
    </label>
  );
}

// What the count line counts: a search's hits, or the objects of the listed class.
function CountLine({ objectCount, searchHits }: { objectCount: number | null; searchHits: number | null }) {
  if (searchHits !== null) return <p class="object-count">{resultCountText(searchHits)}</p>;
  return objectCount === null ? null : <p class="object-count">{objectCountText(objectCount)}</p>;
}

// Before a listing the note says how to start one; a filtered listing that found nothing says so.
function emptyNote(props: ObjectsPanelProps): string {
  if (props.searchMode !== "browse") return "Enter a query and click Search.";
  const filteredListing = props.pageCursors.length > 0 && props.filters.rows.length > 0;
  return filteredListing ? "No objects match the filters." : "Click Search to browse objects.";
}

export function ObjectsPanel(props: ObjectsPanelProps) {
  if (props.noTenants) return <p class="empty-state">This collection is multi-tenant and has no tenants yet.</p>;
  const { searchMode, objectsLoading, objects } = props;
  const searchDisabled = objectsLoading || (searchMode !== "browse" && props.searchText.trim() === "");
  const usesTarget = searchMode === "semantic" || searchMode === "hybrid" || searchMode === "vector";
  const placeholder = MODES.find((entry) => entry.mode === searchMode)?.placeholder ?? "";

  // Enter searches at once, even with a blank text or while a request is in flight.
  const onQueryKey = (event: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.isComposing) {
      event.preventDefault();
      props.runSearch();
    }
  };

  return (
    <div class="search-panel">
      <div class="search-mode-row">
        {MODES.map(({ mode, label, needs }) => {
          const why = modeUnavailable(props, needs);
          const disabled = why !== undefined;
          const classes = ["search-mode-chip", mode === searchMode && "active", disabled && "disabled"];
          return (
            <label
              key={mode}
              class={classes.filter(Boolean).join(" ")}
              title={why === undefined ? undefined : label + why}
            >
              <input
                type="radio"
                name="searchMode"
                value={mode}
                checked={mode === searchMode}
                disabled={disabled}
                onChange={() => props.setSearchMode(mode)}
              />
              {label}
            </label>
          );
        })}
      </div>
      {searchMode !== "browse" && (
        <input
          type="text"
          class="search-text-input"
          value={props.searchText}
          placeholder={placeholder}
          onInput={(event) => props.setSearchText(event.currentTarget.value)}
          onKeyDown={onQueryKey}
        />
      )}
      <FilterBar {...props.filters} />
      <div class="search-controls-row">
        <NumberChoice caption="Limit" value={props.resultLimit} choices={RESULT_LIMITS} show={String} choose={props.chooseResultLimit} />
        {searchMode === "browse" && props.sortOptions.length > 1 && (
          <label class="search-control-group">
            Sort by
            <select class="sort-select" value={props.sortValue} onChange={(event) => props.chooseSort(event.currentTarget.value)}>
              {props.sortOptions.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.text}
                </option>
              ))}
            </select>
          </label>
        )}
        {usesTarget && props.targets.length > 0 && (
          <label class="search-control-group">
            Target vector
            <select
              class="target-vector-select"
              value={props.target}
              onChange={(event) => props.setTargetVector(event.currentTarget.value)}
            >
              {props.targets.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </select>
          </label>
        )}
        {searchMode === "hybrid" && (
          <NumberChoice caption="Alpha" selectClass="alpha-select" value={props.alpha} choices={ALPHAS} show={String} choose={props.setAlpha} />
        )}
        {searchMode === "semantic" && (
          <NumberChoice
            caption="Certainty"
            value={props.certainty}
            choices={CERTAINTIES}
            show={formatCertainty}
            choose={props.setCertainty}
          />
        )}
        <button type="button" class="search-run-btn" disabled={searchDisabled} onClick={props.runSearch}>
          {objectsLoading ? "…" : "Search"}
        </button>
        {objects.length > 0 && (
          <button type="button" class="secondary search-clear-btn" onClick={props.clearObjects}>
            Clear
          </button>
        )}
        <ExportControl {...props.exporting} />
      </div>
      <ErrorMessage text={props.objectsError} />
      <CountLine objectCount={props.objectCount} searchHits={props.searchHits} />
      <ViewToggle view={props.objectsView} choose={props.setObjectsView} />
      {props.objectsView === "table" && objects.length > 0 ? (
        <ObjectsTable objects={objects} classes={props.classes} context={props.cards} />
      ) : (
        <div class="json-list">
          {objects.map((object, index) => (
            <ObjectCard key={index} object={object} position={index + 1} context={props.cards} />
          ))}
          {objects.length === 0 && !objectsLoading && props.objectsError === "" && (
            <p class="empty-state">
              {emptyNote(props)}
            </p>
          )}
        </div>
      )}
      {props.pageCursors.length > 0 && (
        <div class="pager">
          <button
            type="button"
            class="secondary page-prev"
            disabled={objectsLoading || props.pageCursors.length < 2}
            onClick={props.previousPage}
          >
            Previous
          </button>
          <span class="page-range">{pageRangeText(props.pageCursors, props.resultLimit, objects.length)}</span>
          <button
            type="button"
            class="secondary page-next"
            disabled={
              objectsLoading ||
              !props.pageHasNext ||
              !mayHaveNextPage(props.pageCursors, props.resultLimit, objects.length, props.objectCount)
            }
            onClick={props.nextPage}
          >
            Next
          </button>
        </div>
      )}
    </div>
  );
}
