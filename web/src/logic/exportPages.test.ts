import { describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  exportListUrl,
  exportPageQuery,
  exportProgressText,
  exportSelection,
  isRestRecord,
  exportObjectUrl,
  restRecordOfHit,
} from "./exportPages";

const AUTHOR: ClassRecord = {
  class: "Author",
  properties: [
    { name: "name", dataType: ["text"] },
    { name: "wrote", dataType: ["Article", "Note"] },
    { name: "address", dataType: ["object"], nestedProperties: [
      { name: "city", dataType: ["text"] },
      { name: "geo", dataType: ["object"], nestedProperties: [{ name: "lat", dataType: ["number"] }] },
    ] },
    { name: "empty", dataType: ["object"], nestedProperties: [] },
    { name: "home", dataType: ["geoCoordinates"] },
    { name: "phone", dataType: ["phoneNumber"] },
  ],
};

const NAMED: ClassRecord = { class: "Recipe", properties: [{ name: "name", dataType: ["text"] }], vectorConfig: { a: {}, b: {} } };

describe("exportProgressText", () => {
  it.each([
    [{ done: 12300, total: 50000 }, "12,300 of 50,000 objects"],
    [{ done: 0, total: 0 }, "0 of 0 objects"],
    [{ done: 1, total: 1 }, "1 of 1 object"],
    [{ done: 1200, total: null }, "1,200 objects"],
    [{ done: 1, total: null }, "1 object"],
    [{ done: 120, total: 100 }, "120 of 120 objects"],
  ])("%j reads %s", (progress, expected) => {
    expect(exportProgressText(progress)).toBe(expected);
  });
});

describe("page addresses", () => {
  it.each([
    [{ className: "Article" }, "", false, "http://h/v1/objects?class=Article&limit=100&after="],
    [{ className: "Article" }, "id-9", true, "http://h/v1/objects?class=Article&limit=100&after=id-9&include=vector"],
    [{ className: "Ticket", tenant: "a b" }, "", true, "http://h/v1/objects?class=Ticket&limit=100&tenant=a%20b&after=&include=vector"],
  ])("%j after %s, vectors %s", (scope, after, vectors, expected) => {
    expect(exportListUrl("http://h", scope, after, vectors)).toBe(expected);
  });

  it.each([
    [{ className: "Article" }, true, "http://h/v1/objects/Article/x1?include=vector"],
    [{ className: "Ticket", tenant: "acme" }, true, "http://h/v1/objects/Ticket/x1?tenant=acme&include=vector"],
    [{ className: "Ticket", tenant: "acme" }, false, "http://h/v1/objects/Ticket/x1?tenant=acme"],
  ])("one object of %j, vectors %s", (scope, vectors, expected) => {
    expect(exportObjectUrl("http://h", scope, "x1", vectors)).toBe(expected);
  });
});

describe("exportSelection and exportPageQuery", () => {
  it("selects every property with the sub-selection its type needs", () => {
    expect(exportSelection(AUTHOR, false)).toBe(
      "name wrote { ... on Article { __typename _additional { id } } ... on Note { __typename _additional { id } } } " +
        "address { city geo { lat } } home { latitude longitude } " +
        "phone { input internationalFormatted countryCode national nationalFormatted valid defaultCountry } " +
        "_additional { id creationTimeUnix lastUpdateTimeUnix }",
    );
  });

  it.each([
    [{ class: "Bare" }, true, "_additional { id creationTimeUnix lastUpdateTimeUnix vector }"],
    [NAMED, true, "name _additional { id creationTimeUnix lastUpdateTimeUnix vectors { a b } }"],
    [NAMED, false, "name _additional { id creationTimeUnix lastUpdateTimeUnix }"],
  ])("vectors of %j (%s)", (cls, vectors, expected) => {
    expect(exportSelection(cls, vectors)).toBe(expected);
  });

  it("pages with offset, the filter and the tenant", () => {
    const scope = { className: "Ticket", tenant: "acme", where: { path: ["n"], operator: "Equal", valueInt: 3 } };
    expect(exportPageQuery(scope, 200, "n")).toBe(
      '{ Get { Ticket(limit: 100, offset: 200, tenant: "acme", where: {path: ["n"], operator: Equal, valueInt: 3}) { n } } }',
    );
  });
});

describe("restRecordOfHit", () => {
  it("turns a filtered Get hit into the REST listing's record", () => {
    const hit = {
      name: "Ada",
      wrote: [{ __typename: "Note", _additional: { id: "n1" } }],
      address: { city: "Oslo", geo: null },
      empty: null,
      home: null,
      _additional: {
        id: "u1",
        creationTimeUnix: "1700000000000",
        lastUpdateTimeUnix: "1700000000001",
        vector: [0.5, 1],
      },
    };
    const record = restRecordOfHit(hit, AUTHOR, "acme");
    expect(record).toEqual({
      class: "Author",
      creationTimeUnix: 1700000000000,
      id: "u1",
      lastUpdateTimeUnix: 1700000000001,
      properties: {
        name: "Ada",
        wrote: [{ beacon: "weaviate://localhost/Note/n1", href: "/v1/objects/Note/n1" }],
        address: { city: "Oslo" },
      },
      tenant: "acme",
      vector: [0.5, 1],
    });
    // The members in the listing's order.
    expect(Object.keys(record)).toEqual(["class", "creationTimeUnix", "id", "lastUpdateTimeUnix", "properties", "tenant", "vector"]);
  });

  it("keeps named vectors that hold values, and leaves out empty ones", () => {
    const hit = { name: "Soup", _additional: { id: "r1", vectors: { a: [1, 2], b: [] } } };
    expect(restRecordOfHit(hit, NAMED, undefined)).toEqual({ class: "Recipe", id: "r1", properties: { name: "Soup" }, vectors: { a: [1, 2] } });
  });

  it("takes a search result with the properties it returned", () => {
    const hit = { name: "Ada", _additional: { id: "u2", distance: 0.1 } };
    expect(restRecordOfHit(hit, AUTHOR, undefined)).toEqual({ class: "Author", id: "u2", properties: { name: "Ada" } });
  });

  it.each([
    [{ id: "a", class: "A", properties: {} }, true],
    [{ name: "x", _additional: { id: "a" } }, false],
    [{ properties: {} }, false],
  ])("%j is a REST record: %s", (object, expected) => {
    expect(isRestRecord(object)).toBe(expected);
  });
});
