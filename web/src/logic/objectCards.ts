// The object cards of the Objects tab: which object a card acts on, how it is labelled, and bringing
// the local list in line after a write (the addresses are in requestScope.ts).
import type { JsonObject, JsonValue, ObjectRecord } from "../types";
import { prettyJson } from "./prettyJson";

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A card acts on its object's own id; search results carry none. An empty id names nothing either.
export function cardIdOf(object: unknown): string | null {
  const id = isRecord(object) ? object.id : undefined;
  return typeof id === "string" && id !== "" ? id : null;
}

// The object's own class wins over the class chosen in the rail, which may have changed since listing.
export function cardClassOf(object: unknown, currentClassName: string | undefined): string | null {
  const own = isRecord(object) ? object.class : undefined;
  if (typeof own === "string" && own !== "") return own;
  return currentClassName ? currentClassName : null;
}

// "0a2f7b5c…" for a listed object, "#3" for the third search result.
export function idLabel(id: string | null, position: number): string {
  return id === null ? "#" + position : id.slice(0, 8) + "…";
}

function propertiesOf(object: unknown): JsonObject {
  const properties = isRecord(object) ? object.properties : undefined;
  return isRecord(properties) ? (properties as JsonObject) : {};
}

// The editor's starting text: the object's properties, or an empty record.
export function editPayloadFor(object: unknown): string {
  return prettyJson(propertiesOf(object));
}

// After a successful update: each object with this id gets the new properties laid over its old ones,
// one level deep (a member's value is replaced whole; members not sent stay). Only a record has
// members to lay over; any other value the database took leaves the local copy as it was.
export function mergeObjectProperties(
  objects: readonly ObjectRecord[],
  id: string,
  newProperties: JsonValue,
): ObjectRecord[] {
  const additions = isRecord(newProperties) ? (newProperties as JsonObject) : {};
  return objects.map((object) =>
    cardIdOf(object) === id ? { ...object, properties: { ...propertiesOf(object), ...additions } } : object,
  );
}

// After a successful delete: the list without the objects of this id, the others in their order.
export function withoutObject(objects: readonly ObjectRecord[], id: string): ObjectRecord[] {
  return objects.filter((object) => cardIdOf(object) !== id);
}
