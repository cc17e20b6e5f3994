// Reading a class page by page for an export, and bringing every page into the REST listing's record
// form, whichever road it came by.
//
// Without a filter the REST listing's cursor walks the class (`after` = the last id of the page before,
// and `after=` from the start: a listing without it is not in cursor order). The listing takes no
// filter, so a filtered export pages through GraphQL Get with `where` and `offset`; its hits are turned
// into REST records (logic/wholeObjects.ts), so that every format holds the same shape.
import type { ExportFormat } from "./exportFormat";
import { objectListUrl, objectUrl, type RequestScope } from "./requestScope";
import { count } from "./insertReport";

export const EXPORT_PAGE_SIZE = 100;

export type ExportScope = "page" | "all";

// The dialog's choices while it is open.
export interface ExportChoices {
  format: ExportFormat;
  scope: ExportScope;
  vectors: boolean;
}

// An export under way: the objects read so far, and the total when the count is known.
export interface ExportProgress {
  done: number;
  total: number | null;
}

// "12,300 of 50,000 objects"; without a total "12,300 objects". A count taken before objects were
// added is never shown below what was read.
export function exportProgressText(progress: ExportProgress): string {
  const { done, total } = progress;
  if (total === null) return count(done) + (done === 1 ? " object" : " objects");
  const of = Math.max(total, done);
  return count(done) + " of " + count(of) + (of === 1 ? " object" : " objects");
}

// A page of the cursor walk. The first page names the cursor's start with an empty `after`.
export function exportListUrl(baseUrl: string, scope: RequestScope, after: string, withVectors: boolean): string {
  return (
    objectListUrl(baseUrl, scope, EXPORT_PAGE_SIZE, after) +
    (after === "" ? "&after=" : "") +
    (withVectors ? "&include=vector" : "")
  );
}

// One object, with its vectors when asked (the tenant, when there is one, goes in the query).
export function exportObjectUrl(baseUrl: string, scope: RequestScope, id: string, withVectors: boolean): string {
  const url = objectUrl(baseUrl, scope, id, true);
  return withVectors ? url + (url.includes("?") ? "&" : "?") + "include=vector" : url;
}

export const REPEATED_OBJECTS = "Export stopped: the server answered the same objects again.";

// A server that answers the same objects again would make an export run without end, its file growing.
export class RepeatedObjects extends Error {
  constructor() {
    super(REPEATED_OBJECTS);
  }
}

// The cursor walks the class in id order (the order of the ids' bytes, which is that of their lower-case
// text), so every id comes after the one before it: an id that does not, `after` included, is one
// already written. Nothing of the ids written is kept but the last one.
export function cursorRepeatCheck(): (ids: readonly (string | null)[]) => void {
  let last = "";
  return (ids) => {
    for (const id of ids) {
      if (id === null) continue;
      const key = id.toLowerCase();
      if (key <= last) throw new RepeatedObjects();
      last = key;
    }
  };
}

// Offset pages have no order to hold to; a page whose objects are exactly those of the page before is
// a server that does not move on.
export function offsetRepeatCheck(): (ids: readonly (string | null)[]) => void {
  let previous: readonly (string | null)[] = [];
  return (ids) => {
    if (ids.length > 0 && ids.length === previous.length && ids.every((id, index) => id !== null && id === previous[index])) {
      throw new RepeatedObjects();
    }
    previous = ids;
  };
}

// The receipt of a complete export: "Saved 50,015 objects to Article-2027-01-04.csv." with the file's
// name as saved.
export function exportDoneText(done: number, fileName: string): string {
  return "Saved " + count(done) + (done === 1 ? " object" : " objects") + " to " + fileName + ".";
}

// The pages of `pages`, the next one asked for as soon as the one before has come, so the server
// makes it while the one before is written; never more than one ahead. Once `goOn` says no, nothing
// more is asked for.
export async function* readAhead<T>(pages: AsyncGenerator<T>, goOn: () => boolean): AsyncGenerator<T> {
  let next = pages.next();
  try {
    for (;;) {
      const current = await next;
      if (current.done) return;
      const more = goOn();
      if (more) {
        next = pages.next();
        // A failure of the page read ahead counts where it is awaited, or not at all once reading ends.
        next.catch(() => undefined);
      }
      yield current.value;
      if (!more) return;
    }
  } finally {
    // After the page in flight, if any: the source ends without asking for another.
    pages.return(undefined).catch(() => undefined);
  }
}
