// Reading a very large editor text in steps. One JSON.parse of tens of megabytes holds the page for a
// long moment, so the list of objects (the document itself, or the array of its leading "objects"
// member) is cut at some of its commas into runs of about STEP_CHARS, and each run is read as a list
// of its own. The result is always what parseEditorDocument gives: every run must read as a list,
// the text around the list is read with a marker in its place, and whatever does not fit this shape,
// a fault included, is read at once by parseEditorDocument, whose message is the parser's own.
import type { JsonValue } from "../types";
import { parseEditorDocument } from "./insertPayload";
import { STEP_CHARS, type Steps } from "./insertSteps";

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;

// Stands for the list while the text around it is read; no JSON text can hold it there by chance.
const MARKER = "\u0000korvane-list";
const MARKER_JSON = JSON.stringify(MARKER);

function skipBlanks(text: string, at: number): number {
  for (;;) {
    const code = text.charCodeAt(at);
    if (code !== 0x20 && code !== 0x0a && code !== 0x0d && code !== 0x09) return at;
    at++;
  }
}

// Where the list of objects opens: the document's own "[", or that of its first member when it is
// "objects"; -1 for any other text.
function listOpening(text: string): number {
  let at = skipBlanks(text, 0);
  if (text[at] === "[") return at;
  if (text[at] !== "{") return -1;
  at = skipBlanks(text, at + 1);
  if (!text.startsWith('"objects"', at)) return -1;
  at = skipBlanks(text, at + '"objects"'.length);
  if (text[at] !== ":") return -1;
  at = skipBlanks(text, at + 1);
  return text[at] === "[" ? at : -1;
}

// The quote that closes the string opened at `open`, or -1.
function stringEnd(text: string, open: number): number {
  for (let at = text.indexOf('"', open + 1); at >= 0; at = text.indexOf('"', at + 1)) {
    let slashes = 0;
    while (text.charCodeAt(at - 1 - slashes) === BACKSLASH) slashes++;
    if (slashes % 2 === 0) return at;
  }
  return -1;
}

interface ListShape {
  // The commas between the list's elements, in order.
  commas: number[];
  close: number;
}

// The commas between the elements of the list opened at `open`, and its closing bracket; null when
// the text does not close it as a list.
function* listShape(text: string, open: number, stepChars: number): Steps<ListShape | null> {
  const commas: number[] = [];
  let depth = 0;
  let turnAt = open + stepChars;
  for (let at = open + 1; at < text.length; at++) {
    if (at >= turnAt) {
      yield;
      turnAt = at + stepChars;
    }
    const code = text.charCodeAt(at);
    if (code === QUOTE) {
      at = stringEnd(text, at);
      if (at < 0) return null;
    } else if (code === OPEN_BRACKET || code === OPEN_BRACE) {
      depth++;
    } else if (code === CLOSE_BRACKET || code === CLOSE_BRACE) {
      if (depth === 0) return code === CLOSE_BRACKET ? { commas, close: at } : null;
      depth--;
    } else if (code === COMMA && depth === 0) {
      commas.push(at);
    }
  }
  return null;
}

// The elements of the list, read run by run; null when a run does not read as a list of at least one
// element (a list of several runs has no empty place).
function* listElements(text: string, open: number, shape: ListShape, stepChars: number): Steps<JsonValue[] | null> {
  const elements: JsonValue[] = [];
  let from = open + 1;
  let runs = 0;
  const readRun = (to: number): boolean => {
    const run = JSON.parse("[" + text.slice(from, to) + "]") as JsonValue[];
    for (const element of run) elements.push(element);
    runs++;
    from = to + 1;
    return run.length > 0;
  };
  for (const comma of shape.commas) {
    if (comma - from < stepChars) continue;
    if (!readRun(comma)) return null;
    yield;
  }
  const last = readRun(shape.close);
  return last || runs === 1 ? elements : null;
}

// The editor's document, as parseEditorDocument reads it.
export function* documentSteps(text: string, stepChars: number = STEP_CHARS): Steps<JsonValue> {
  const open = text.length < stepChars ? -1 : listOpening(text);
  if (open < 0) return parseEditorDocument(text);
  try {
    const shape = yield* listShape(text, open, stepChars);
    const elements = shape === null ? null : yield* listElements(text, open, shape, stepChars);
    if (shape === null || elements === null) return parseEditorDocument(text);
    const around = JSON.parse(text.slice(0, open) + MARKER_JSON + text.slice(shape.close + 1)) as JsonValue;
    if (around === MARKER) return elements;
    // A later member of the same name would have replaced the list.
    if (typeof around === "object" && around !== null && !Array.isArray(around) && around.objects === MARKER) {
      around.objects = elements;
      return around;
    }
  } catch {
    // A fault in the text: read at once below, for the parser's own message.
  }
  return parseEditorDocument(text);
}
