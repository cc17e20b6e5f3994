import { describe, expect, it } from "vitest";
import type { JsonValue, ObjectRecord } from "../types";
import {
  cardClassOf,
  cardIdOf,
  editPayloadFor,
  idLabel,
  mergeObjectProperties,
  withoutObject,
} from "./objectCards";

const ID = "0a2f7b5c-4e1d-4c1a-9a55-0d5d1b3f8e21";

describe("what a card acts on", () => {
  it.each<[string, unknown, string | null]>([
    ["a listed object", { id: ID, class: "Article" }, ID],
    ["a GraphQL search result, by its _additional id", { title: "a", _additional: { id: ID, distance: 0.1 } }, ID],
    ["a REST Search result, by its own id", { id: ID, properties: { title: "a" }, metadata: { score: 1 } }, ID],
    ["a search result without an _additional id", { title: "a", _additional: { distance: 0.1 } }, null],
    ["an empty id", { id: "" }, null],
    ["an empty _additional id", { _additional: { id: "" } }, null],
    ["an id that is not text", { id: 7 }, null],
    ["an entry that is not a record", null, null],
  ])("id of %s", (_, object, expected) => {
    expect(cardIdOf(object)).toBe(expected);
  });

  it.each<[string, unknown, string | undefined, string | null]>([
    ["the object's own class first", { class: "Article" }, "Note", "Article"],
    ["else the class the list came from", { title: "a", _additional: { id: ID } }, "Note", "Note"],
    ["else none", { title: "a" }, undefined, null],
    ["an empty own class does not count", { class: "" }, "Note", "Note"],
  ])("class: %s", (_, object, current, expected) => {
    expect(cardClassOf(object, current)).toBe(expected);
  });

  it.each([
    [ID, 1, "0a2f7b5c…"],
    ["short", 2, "short…"],
    [null, 1, "#1"],
    [null, 12, "#12"],
  ])("label of %s at %s is %s", (id, position, label) => {
    expect(idLabel(id, position)).toBe(label);
  });
});

describe("editPayloadFor", () => {
  it("writes the properties with two blanks of indent", () => {
    expect(editPayloadFor({ id: ID, properties: { title: "T", n: 1 } })).toBe('{\n  "title": "T",\n  "n": 1\n}');
  });

  it("writes a GraphQL result's members but _additional", () => {
    const result = { title: "T", tags: ["a"], wordCount: null, _additional: { id: ID, distance: 0.2 } };
    expect(editPayloadFor(result)).toBe('{\n  "title": "T",\n  "tags": [\n    "a"\n  ],\n  "wordCount": null\n}');
  });

  it.each([[{ id: ID }], [{ id: ID, properties: null }], [{ id: ID, properties: [1] }], [{ _additional: { id: ID } }]])(
    "starts from {} for %j",
    (object) => {
      expect(editPayloadFor(object)).toBe("{}");
    },
  );
});


describe("mergeObjectProperties", () => {
  const list: ObjectRecord[] = [
    { id: "a", class: "Article", properties: { title: "Old", body: "Text", meta: { x: 1, y: 2 } }, lastUpdateTimeUnix: 1 },
    { id: "b", class: "Article", properties: { title: "Other" } },
    { title: "search result" },
  ];

  it.each<[string, JsonValue, Record<string, unknown>]>([
    ["a sent member replaces its namesake; the others stay", { title: "New" }, { title: "New", body: "Text", meta: { x: 1, y: 2 } }],
    ["a nested value is replaced whole, not merged", { meta: { x: 9 } }, { title: "Old", body: "Text", meta: { x: 9 } }],
    ["a new member is added", { rating: 5 }, { title: "Old", body: "Text", meta: { x: 1, y: 2 }, rating: 5 }],
    ["a member left out of the edit is not removed", {}, { title: "Old", body: "Text", meta: { x: 1, y: 2 } }],
    ["a value that is not a record changes nothing", ["x"], { title: "Old", body: "Text", meta: { x: 1, y: 2 } }],
  ])("%s", (_, sent, expected) => {
    const merged = mergeObjectProperties(list, "a", sent);
    expect(merged[0]).toStrictEqual({ ...list[0], properties: expected });
    expect(merged.slice(1)).toStrictEqual(list.slice(1));
  });

  it("leaves the old list and its records untouched", () => {
    const before = structuredClone(list);
    const merged = mergeObjectProperties(list, "a", { title: "New" });
    expect(list).toStrictEqual(before);
    expect(merged).not.toBe(list);
    expect(merged[1]).toBe(list[1]);
  });

  it("gives an object without properties the sent ones, and updates every copy of the id", () => {
    const merged = mergeObjectProperties([{ id: "c" }, { id: "c", properties: null }], "c", { title: "T" });
    expect(merged.map((object) => object.properties)).toStrictEqual([{ title: "T" }, { title: "T" }]);
  });

  it("lays the sent members over a GraphQL result's own and keeps its _additional", () => {
    const additional = { id: "r", distance: 0.3 };
    const results: ObjectRecord[] = [
      { title: "Old", body: "Text", tags: ["x"], _additional: additional },
      { title: "Other", _additional: { id: "s" } },
    ];
    const merged = mergeObjectProperties(results, "r", { title: "New", tags: [], _additional: { id: "forged" } });
    expect(merged).toStrictEqual([{ title: "New", body: "Text", tags: [], _additional: additional }, results[1]]);
    expect(merged[1]).toBe(results[1]);
  });

  it("changes nothing when the id is not listed", () => {
    expect(mergeObjectProperties(list, "zzz", { title: "New" })).toStrictEqual(list);
  });
});

describe("withoutObject", () => {
  it("drops every object of the id and keeps the order of the rest", () => {
    const list: ObjectRecord[] = [{ id: "a" }, { id: "b" }, { title: "r" }, { id: "a" }, { id: "c" }];
    expect(withoutObject(list, "a")).toStrictEqual([{ id: "b" }, { title: "r" }, { id: "c" }]);
    const results: ObjectRecord[] = [{ title: "r", _additional: { id: "a" } }, { title: "s", _additional: { id: "b" } }];
    expect(withoutObject(results, "a")).toStrictEqual([results[1]]);
    expect(withoutObject(list, "zzz")).toStrictEqual(list);
  });
});
