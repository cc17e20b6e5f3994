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
    ["a search result, whose id is under _additional", { title: "a", _additional: { id: ID } }, null],
    ["an empty id", { id: "" }, null],
    ["an id that is not text", { id: 7 }, null],
    ["an entry that is not a record", null, null],
  ])("id of %s", (_, object, expected) => {
    expect(cardIdOf(object)).toBe(expected);
  });

  it.each<[string, unknown, string | undefined, string | null]>([
    ["the object's own class first", { class: "Article" }, "Note", "Article"],
    ["else the current class", { title: "a" }, "Note", "Note"],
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

  it.each([[{ id: ID }], [{ id: ID, properties: null }], [{ id: ID, properties: [1] }]])("starts from {} for %j", (object) => {
    expect(editPayloadFor(object)).toBe("{}");
  });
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

  it("changes nothing when the id is not listed", () => {
    expect(mergeObjectProperties(list, "zzz", { title: "New" })).toStrictEqual(list);
  });
});

describe("withoutObject", () => {
  it("drops every object of the id and keeps the order of the rest", () => {
    const list: ObjectRecord[] = [{ id: "a" }, { id: "b" }, { title: "r" }, { id: "a" }, { id: "c" }];
    expect(withoutObject(list, "a")).toStrictEqual([{ id: "b" }, { title: "r" }, { id: "c" }]);
    expect(withoutObject(list, "zzz")).toStrictEqual(list);
  });
});
