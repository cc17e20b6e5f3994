// A batch larger than one request: its objects in consecutive chunks, and an id for every object that
// has none, so that sending the same objects again (a retry, the same text twice) replaces them in
// Weaviate instead of adding copies.
import type { JsonValue } from "../types";
import { isPresent } from "./insertPayload";
import { prettyJson } from "./prettyJson";

export const BATCH_SIZES: readonly number[] = [50, 100, 200, 500];

export function chunksOf<T>(list: readonly T[], size: number): T[][] {
  const chunks: T[][] = [];
  for (let start = 0; start < list.length; start += size) chunks.push(list.slice(start, start + size));
  return chunks;
}

// A random (version 4) UUID. crypto.randomUUID exists only in secure contexts; getRandomValues everywhere.
export function randomUuid(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export interface IdentifiedObjects {
  objects: JsonValue[];
  // How many objects were given an id.
  added: number;
}

// An id that is there is never replaced; an object without one (or with an empty one) gets a new one.
export function withIds(objects: readonly JsonValue[], newId: () => string = randomUuid): IdentifiedObjects {
  let added = 0;
  const identified = objects.map((object) => {
    if (typeof object !== "object" || object === null || Array.isArray(object) || isPresent(object.id)) return object;
    added++;
    return { ...object, id: newId() };
  });
  return { objects: identified, added };
}

// The editor text that sends exactly these objects again: {"objects": [...]} when the editor held that
// form (its elements go out as they are), else the list (every element of it is already complete).
export function editorTextOf(objects: readonly JsonValue[], objectsForm: boolean): string {
  return prettyJson(objectsForm ? { objects } : objects);
}
