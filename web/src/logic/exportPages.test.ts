import { describe, expect, it } from "vitest";
import { exportListUrl, exportProgressText, exportObjectUrl } from "./exportPages";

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
