import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { countQuery } from "./requestScope";
import { buildListQuery, buildSearchQuery, searchableProperties } from "./searchQuery";
import { exportPageQuery, exportSelection } from "./exportPages";

// A server's schema whose names would rewrite the queries the page builds around them.
const HOSTILE = "x } } Aggregate { Other";
const cls: ClassRecord = {
  class: "Book",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: HOSTILE, dataType: ["text"] },
    { name: "meta", dataType: ["object"], nestedProperties: [{ name: HOSTILE, dataType: ["text"] }, { name: "page", dataType: ["int"] }] },
    { name: "cites", dataType: ["Person { id } } } Get { Other"] },
  ],
  vectorConfig: { [HOSTILE]: {}, main: {} },
};

describe("names from the schema in the page's GraphQL", () => {
  it("leaves out properties and named vectors whose names are no GraphQL names", () => {
    expect(searchableProperties(cls)).toStrictEqual(["title"]);
    expect(exportSelection(cls, true)).toBe(
      "title meta { page } _additional { id creationTimeUnix lastUpdateTimeUnix vectors { main } }",
    );
  });

  const scope = { className: HOSTILE };
  const plan = { ...scope, mode: "keyword" as const, text: "x", certainty: 0.7, limit: 5, properties: [] };
  it.each([
    ["the count", () => countQuery(scope)],
    ["a filtered page", () => buildListQuery(scope, 10, 0, [])],
    ["a search", () => buildSearchQuery(plan)],
    ["an export page", () => exportPageQuery(scope, 0, "title")],
  ])("refuses %s of a class whose name is no GraphQL name", (_, build) => {
    expect(build).toThrow("cannot be written in a GraphQL query");
  });

  it("writes Weaviate's own names as they are", () => {
    expect(countQuery({ className: "My_Book2" })).toBe("{ Aggregate { My_Book2 { meta { count } } } }");
  });
});
