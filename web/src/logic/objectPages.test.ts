import { describe, expect, it } from "vitest";
import {
  FIRST_PAGE,
  graphqlCountOf,
  nextOffsetCursors,
  nextPageCursors,
  pageOffset,
  mayHaveNextPage,
  objectCountText,
  resultCountText,
  pageRangeText,
  previousPageCursors,
  restCountOf,
} from "./objectPages";

const ids = (...list: string[]) => list.map((id) => ({ id }));

describe("the cursor stack", () => {
  it("pushes the last listed id for Next and pops it for Previous, back to the first page", () => {
    const second = nextPageCursors(FIRST_PAGE, ids("a", "b"))!;
    expect(second).toStrictEqual(["", "b"]);
    const third = nextPageCursors(second, ids("c", "d"))!;
    expect(third).toStrictEqual(["", "b", "d"]);
    expect(previousPageCursors(third)).toStrictEqual(second);
    expect(previousPageCursors(second)).toStrictEqual(FIRST_PAGE);
    expect(previousPageCursors(FIRST_PAGE)).toStrictEqual(FIRST_PAGE);
  });

  it.each([
    ["no objects", []],
    ["a last object without id", [{ id: "a" }, { properties: {} }]],
  ])("has no next page after %s", (_, objects) => {
    expect(nextPageCursors(FIRST_PAGE, objects)).toBeNull();
  });
});

describe("the offset stack of a filtered listing", () => {
  it("pushes the next page's offset for Next, and Previous pops it as for cursors", () => {
    const second = nextOffsetCursors(FIRST_PAGE, 20);
    const third = nextOffsetCursors(second, 20);
    expect([second, third]).toStrictEqual([["", "20"], ["", "20", "40"]]);
    expect([FIRST_PAGE, second, third, []].map((cursors) => pageOffset(cursors, 20))).toStrictEqual([0, 20, 40, 0]);
    expect(previousPageCursors(third)).toStrictEqual(second);
  });
});

describe("texts", () => {
  it.each([
    [[""], 20, 20, "Objects 1–20"],
    [["", "x"], 20, 20, "Objects 21–40"],
    [["", "x", "y"], 25, 10, "Objects 51–60"],
    [["", "x"], 10, 0, "No objects"],
  ])("cursors %j, limit %i, %i shown: %s", (cursors, limit, shown, text) => {
    expect(pageRangeText(cursors, limit, shown)).toBe(text);
  });

  it.each([
    [0, "0 objects"],
    [1, "1 object"],
    [2, "2 objects"],
    [999, "999 objects"],
    [1234, "1,234 objects"],
    [1234567, "1,234,567 objects"],
  ])("%i is %s", (count, text) => {
    expect(objectCountText(count)).toBe(text);
  });

  it.each([
    [0, "0 results"],
    [1, "1 result"],
    [10, "10 results"],
    [2500, "2,500 results"],
  ])("%i hits are %s", (hits, text) => {
    expect(resultCountText(hits)).toBe(text);
  });
});

describe("mayHaveNextPage", () => {
  it.each<[string, readonly string[], number, number, number | null, boolean]>([
    ["a full first page of more", [""], 10, 10, 12, true],
    ["a full first page that is all", [""], 10, 10, 10, false],
    ["a full second page that is all", ["", "id10"], 10, 10, 20, false],
    ["a full second page of more", ["", "id10"], 10, 10, 21, true],
    ["a page that is not full", [""], 10, 7, null, false],
    ["a full page before the count is known", [""], 10, 10, null, true],
    ["a count that has fallen behind the page (objects added)", [""], 10, 10, 8, false],
    ["a full filtered page by offset", ["", "10"], 10, 10, 25, true],
  ])("%s", (_, cursors, limit, shown, count, expected) => {
    expect(mayHaveNextPage(cursors, limit, shown, count)).toBe(expected);
  });
});

describe("reading a count", () => {
  it.each<[unknown, number | null]>([
    [{ data: { Aggregate: { Article: [{ meta: { count: 42 } }] } } }, 42],
    [{ data: { Aggregate: { Article: [{ meta: { count: 0 } }] } } }, 0],
    [{ data: { Aggregate: { Article: [] } } }, null],
    [{ data: { Aggregate: { Other: [{ meta: { count: 1 } }] } } }, null],
    [{ data: { Aggregate: { Article: [{ meta: { count: "7" } }] } } }, null],
    [{ data: { Aggregate: { Article: null } }, errors: [{ message: "tenant not found" }] }, null],
    [null, null],
  ])("GraphQL %j is %s", (body, count) => {
    expect(graphqlCountOf(body, "Article")).toBe(count);
  });

  it.each<[unknown, number | null]>([
    [{ count: 42, tookMs: 1 }, 42],
    [{ count: -1 }, null],
    [{ count: 1.5 }, null],
    [{}, null],
  ])("REST %j is %s", (body, count) => {
    expect(restCountOf(body)).toBe(count);
  });
});
