// The object cards of the Objects tab: which object a card acts on, how it is labelled, and bringing
// the local list in line after a write (the addresses are in requestScope.ts).
//
// The list holds records of two shapes: a listed object (REST) carries `id`, `class` and
// `properties`; a GraphQL search result is its selected properties themselves, with the id under
// `_additional` and no class (its class is the searched one, kept beside the list).
import type { JsonObject, JsonValue, ObjectRecord } from "../types";
import { prettyJson } from "./prettyJson";
import { isRecord } from "./records";

// A property can never be named `id` or `_additional`, so a record without a top-level id that
// carries `_additional` is a GraphQL result.
function isGraphqlResult(object: Record<string, unknown>): boolean {
  return object.id === undefined && isRecord(object._additional);
}

// The id a card acts on: the object's own, or a GraphQL result's `_additional.id`. An empty id names nothing.
export function cardIdOf(object: unknown): string | null {
  if (!isRecord(object)) return null;
  const id = isGraphqlResult(object) ? (object._additional as Record<string, unknown>).id : object.id;
  return typeof id === "string" && id !== "" ? id : null;
}

// The object's own class wins over the class the list came from (the searched class for GraphQL
// results, which carry none); the rail's choice may have changed since either way.
export function cardClassOf(object: unknown, listClassName: string | undefined): string | null {
  const own = isRecord(object) ? object.class : undefined;
  if (typeof own === "string" && own !== "") return own;
  return listClassName ? listClassName : null;
}

// "0a2f7b5c…" for an object with an id, "#3" for the third entry without one.
export function idLabel(id: string | null, position: number): string {
  return id === null ? "#" + position : id.slice(0, 8) + "…";
}

// The properties a record shows: a listed object's `properties`, a GraphQL result's members but
// `_additional`; an empty record when there are none.
export function recordProperties(object: unknown): JsonObject {
  if (!isRecord(object)) return {};
  if (isGraphqlResult(object)) {
    const { _additional, ...properties } = object;
    return properties as JsonObject;
  }
  return isRecord(object.properties) ? (object.properties as JsonObject) : {};
}

// The editor's starting text: the object's properties, or an empty record.
export function editPayloadFor(object: unknown): string {
  return prettyJson(recordProperties(object));
}

// One object after a successful update of its properties: the new ones laid over the old, one level
// deep (a member's value is replaced whole; members not sent stay). A GraphQL result keeps its
// `_additional`, which no property can replace.
function withProperties(object: ObjectRecord, additions: JsonObject): ObjectRecord {
  return isGraphqlResult(object)
    ? { ...object, ...additions, _additional: object._additional }
    : { ...object, properties: { ...recordProperties(object), ...additions } };
}

// After a successful update: each object with this id gets the new properties. Only a record has
// members to lay over; any other value the database took leaves the local copy as it was.
export function mergeObjectProperties(
  objects: readonly ObjectRecord[],
  id: string,
  newProperties: JsonValue,
): ObjectRecord[] {
  const additions = isRecord(newProperties) ? (newProperties as JsonObject) : {};
  return objects.map((object) => (cardIdOf(object) === id ? withProperties(object, additions) : object));
}

// The object as the server holds it after an update of `sent`, read again: a listed record is replaced
// whole (its times change); a search result keeps its members (and those sent) with the stored values,
// and its `_additional`.
export function withStoredObject(objects: readonly ObjectRecord[], id: string, stored: ObjectRecord, sent: JsonValue): ObjectRecord[] {
  const properties = recordProperties(stored);
  return objects.map((object) => {
    if (cardIdOf(object) !== id) return object;
    if (!isGraphqlResult(object)) return stored;
    const shown = { ...recordProperties(object), ...(isRecord(sent) ? (sent as JsonObject) : {}) };
    const current = Object.fromEntries(Object.entries(shown).map(([name, value]) => [name, name in properties ? properties[name] : value]));
    return { ...current, _additional: object._additional };
  });
}

// After a successful delete: the list without the objects of this id, the others in their order.
export function withoutObject(objects: readonly ObjectRecord[], id: string): ObjectRecord[] {
  return objects.filter((object) => cardIdOf(object) !== id);
}
