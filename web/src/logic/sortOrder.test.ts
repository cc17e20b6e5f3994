import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import { graphqlSortArgument, restSortParameters, sortOptionsOf, sortOrderOf, sortValueOf } from "./sortOrder";
import { grpcSearchRequest } from "./grpcRequest";
import { recorded } from "./fixtures/grpcExchanges";

const SHELF: ClassRecord = {
  class: "Shelf",
  properties: [
    { name: "label", dataType: ["text"] },
    { name: "counts", dataType: ["int[]"] },
    { name: "wordCount", dataType: ["int"] },
    { name: "where", dataType: ["geoCoordinates"] },
    { name: "meta", dataType: ["object"] },
    { name: "hasArticle", dataType: ["Article"] },
    { name: "createdAt", dataType: ["date"] },
  ],
};

describe("sort options", () => {
  it("offer the default order, then each sortable property both ways", () => {
    expect(sortOptionsOf(SHELF).map((option) => option.value + "=" + option.text)).toEqual([
      "=Default order",
      "label:asc=label ascending",
      "label:desc=label descending",
      "wordCount:asc=wordCount ascending",
      "wordCount:desc=wordCount descending",
      "createdAt:asc=createdAt ascending",
      "createdAt:desc=createdAt descending",
    ]);
    expect(sortOptionsOf(undefined)).toEqual([{ value: "", text: "Default order" }]);
  });

  it.each([
    ["wordCount:desc", { property: "wordCount", ascending: false }],
    ["label:asc", { property: "label", ascending: true }],
    ["", undefined],
    // Left from another class, or a property Weaviate cannot sort on.
    ["title:asc", undefined],
    ["where:asc", undefined],
    ["label:up", undefined],
  ])("%j names %j", (value, sort) => {
    expect(sortOrderOf(value, SHELF)).toEqual(sort);
    if (sort !== undefined) expect(sortValueOf(sort)).toBe(value);
  });
});

describe("each road's form of an order", () => {
  const sort = { property: "wordCount", ascending: false };
  it("writes GraphQL's sort argument, the REST listing's parameters and the gRPC sortBy", () => {
    expect(graphqlSortArgument(sort)).toBe(', sort: [{path: ["wordCount"], order: desc}]');
    expect(graphqlSortArgument(undefined)).toBe("");
    expect(restSortParameters({ property: "label", ascending: true })).toBe("&sort=label&order=asc");
    expect(restSortParameters(undefined)).toBe("");
    const built = grpcSearchRequest({ target: { className: "Article" }, limit: 3, sort, properties: [] });
    expect(built.sortBy).toEqual((recorded("Search sort desc").request.body as Record<string, unknown>).sortBy);
  });
});
