// A batch larger than one request: its objects in consecutive chunks, and an id for every object that
// has none, so that sending the same objects again (a retry, the same text twice) replaces them in
// Weaviate instead of adding copies.
import type { JsonValue } from "../types";
import { isPresent } from "./insertPayload";
import { prettyJson } from "./prettyJson";
import { STEP_CHARS, type Steps } from "./insertSteps";
import { joinedLineStarts } from "./insertLines";
import { lineStarts } from "./textLines";

export const BATCH_SIZES: readonly number[] = [50, 100, 200, 500];

export function chunksOf<T>(list: readonly T[], size: number): T[][] {
  const chunks: T[][] = [];
  for (let start = 0; start < list.length; start += size) chunks.push(list.slice(start, start + size));
  return chunks;
}

const HEX = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, "0"));
// Random bytes are drawn for many ids at once: one call of getRandomValues per id costs more than the
// rest of the id.
const POOL_IDS = 1024;
let pool = new Uint8Array(0);
let pooled = 0;

// A random (version 4) UUID. crypto.randomUUID exists only in secure contexts; getRandomValues everywhere.
export function randomUuid(): string {
  if (pooled === pool.length) {
    pool = crypto.getRandomValues(new Uint8Array(16 * POOL_IDS));
    pooled = 0;
  }
  const bytes = pool.subarray(pooled, (pooled += 16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  let uuid = "";
  for (let index = 0; index < 16; index++) uuid += (index === 4 || index === 6 || index === 8 || index === 10 ? "-" : "") + HEX[bytes[index]];
  return uuid;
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

// Objects given an id in one step.
export const IDS_PER_STEP = 10_000;

export function* idSteps(objects: readonly JsonValue[], newId: () => string = randomUuid, perStep = IDS_PER_STEP): Steps<IdentifiedObjects> {
  const identified: JsonValue[] = [];
  let added = 0;
  for (let from = 0; from < objects.length; from += perStep) {
    if (from > 0) yield;
    const part = withIds(objects.slice(from, from + perStep), newId);
    for (const object of part.objects) identified.push(object);
    added += part.added;
  }
  return { objects: identified, added };
}

// Objects written first, before their size is known.
const FIRST_WRITTEN = 100;

export interface EditorText {
  text: string;
  lineStarts: Uint32Array;
}

// The editor text that sends exactly these objects again: {"objects": [...]} when the editor held that
// form (its elements go out as they are), else the list (every element of it is already complete).
// Pretty printed as a whole would print it, in slices of about STEP_CHARS: each slice is printed in the
// same frame, which is then cut off, and the slices are joined as the whole list joins its elements.
// The text comes with its line starts, found slice by slice.
export function* editorTextSteps(objects: readonly JsonValue[], objectsForm: boolean, stepChars: number = STEP_CHARS): Steps<EditorText> {
  const framed = (list: readonly JsonValue[]) => prettyJson(objectsForm ? { objects: list } : list);
  if (objects.length === 0) {
    const text = framed(objects);
    return { text, lineStarts: lineStarts(text) };
  }
  const sample = framed([0]);
  const head = sample.slice(0, sample.lastIndexOf("0"));
  const tail = sample.slice(head.length + 1);
  const separator = ",\n" + head.slice(head.lastIndexOf("\n") + 1);
  const pieces: string[] = [];
  const lines = joinedLineStarts(separator);
  let count = FIRST_WRITTEN;
  let sinceTurn = 0;
  for (let from = 0; from < objects.length; ) {
    const slice = objects.slice(from, from + count);
    const printed = framed(slice);
    // The first slice keeps the frame's head and the last its tail.
    const piece = printed.slice(from === 0 ? 0 : head.length, from + slice.length === objects.length ? printed.length : printed.length - tail.length);
    pieces.push(piece);
    lines.add(piece);
    from += slice.length;
    sinceTurn += printed.length;
    count = Math.max(1, Math.floor((stepChars * slice.length) / printed.length));
    if (sinceTurn >= stepChars / 2) {
      yield;
      sinceTurn = 0;
    }
  }
  // One join, so the text comes out in one piece (a text of joined parts is copied into one by whatever
  // reads it first, which would be the editor's redraw).
  const text = pieces.join(separator);
  if (text.length >= stepChars) yield;
  return { text, lineStarts: lines.starts() };
}
