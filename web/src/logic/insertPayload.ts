// What the Insert tab sends: the editor's document read as JSON, and the request for each mode.
// Every refusal is an Error whose message the tab shows; nothing here sends anything.
import type { ClassRecord, InsertMode, JsonValue } from "../types";
import { className } from "./schema";

export const OBJECT_CLASS_REQUIRED = "Class is required for object insert. Select a class or include class in JSON.";
export const BATCH_CLASS_REQUIRED =
  'Class is required for batch insert. Select a class or use {"objects":[{"class":"...","properties":{...}}]} format.';
export const NO_OBJECTS = "No objects to insert.";
export const NULL_OBJECT = "The editor holds null, not an object. Provide the object's properties, or { class, properties }.";
export const NULL_BATCH = "The editor holds null, not a list. Provide a JSON array of objects.";

export interface InsertRequest {
  path: "/v1/schema" | "/v1/objects" | "/v1/batch/objects";
  body: JsonValue;
}

// A completely empty editor stands for {}; anything else, blanks included, must parse.
export function parseEditorDocument(text: string): JsonValue {
  return text === "" ? {} : (JSON.parse(text) as JsonValue);
}

// Present: the member exists and is not null, false, 0 or the empty text. Empty objects and arrays count.
export function isPresent(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== "";
}

function member(value: JsonValue, name: string): JsonValue | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  return Object.prototype.hasOwnProperty.call(value, name) ? value[name] : undefined;
}

function isComplete(value: JsonValue): boolean {
  return isPresent(member(value, "class")) && isPresent(member(value, "properties"));
}

function classNameOf(cls: ClassRecord | undefined): string | undefined {
  if (cls === undefined) return undefined;
  const name = className(cls);
  return name === "" ? undefined : name;
}

// The chosen tenant of a multi-tenant class goes with every object that does not name its own.
function withTenant(object: JsonValue, tenant: string | undefined): JsonValue {
  if (tenant === undefined || typeof object !== "object" || object === null || Array.isArray(object)) return object;
  return member(object, "tenant") === undefined ? { ...object, tenant } : object;
}

// A complete object is sent as it is (with any further members, an id for example); anything else
// becomes the properties of an object of the current class.
export function objectPayload(document: JsonValue, cls: ClassRecord | undefined, tenant?: string): JsonValue {
  if (document === null) throw new Error(NULL_OBJECT);
  if (isComplete(document)) return withTenant(document, tenant);
  const name = classNameOf(cls);
  if (name === undefined) throw new Error(OBJECT_CLASS_REQUIRED);
  return withTenant({ class: name, properties: document }, tenant);
}

// The editor holds {"objects": [...]}, whose elements are sent as they are.
export function isObjectsForm(document: JsonValue): boolean {
  return Array.isArray(member(document, "objects"));
}

// {"objects": [...]} passes through as it is (its other members dropped); otherwise the document or the
// list it is gets each element completed with the current class where it lacks class or properties.
export function batchPayload(document: JsonValue, cls: ClassRecord | undefined, tenant?: string): JsonValue {
  if (document === null) throw new Error(NULL_BATCH);
  const objects = member(document, "objects");
  if (Array.isArray(objects)) return { objects: objects.map((object) => withTenant(object, tenant)) };
  const list = Array.isArray(document) ? document : [document];
  if (list.length === 0) throw new Error(NO_OBJECTS);
  const name = classNameOf(cls);
  const completed = list.map((element, index) => {
    if (element === null) throw new Error("Batch element " + (index + 1) + " is null, not an object.");
    if (isComplete(element)) return withTenant(element, tenant);
    if (name === undefined) throw new Error(BATCH_CLASS_REQUIRED);
    return withTenant({ class: name, properties: element }, tenant);
  });
  return { objects: completed };
}

// `tenant`: the chosen tenant of the current class, when it is multi-tenant.
export function insertRequest(
  mode: InsertMode,
  editorText: string,
  cls: ClassRecord | undefined,
  tenant?: string,
): InsertRequest {
  const document = parseEditorDocument(editorText);
  switch (mode) {
    case "schema":
      return { path: "/v1/schema", body: document };
    case "object":
      return { path: "/v1/objects", body: objectPayload(document, cls, tenant) };
    case "batch":
      return { path: "/v1/batch/objects", body: batchPayload(document, cls, tenant) };
  }
}
