// Prefilled text of the insert editor, built from the class schema so the user only fills in values.
import type { ClassRecord, InsertMode, JsonObject, JsonValue } from "../types";
import { className, isReferenceType, propertiesOf, propertyDataType } from "./schema";
import { prettyJson } from "./prettyJson";

// Types for which no value the user would keep is also one the server takes as empty (an empty text is
// no uuid, object, place or phone number): the template leaves them out, so that it can be sent as it is.
const WITHOUT_DEFAULT = new Set(["uuid", "object", "geoCoordinates", "phoneNumber"]);

// undefined: the property gets no member.
function defaultValue(dataType: string, now: Date): JsonValue | undefined {
  if (dataType === "int" || dataType === "number") return 0;
  if (dataType === "boolean") return false;
  if (dataType === "date") return now.toISOString();
  if (dataType.endsWith("[]")) return [];
  // A reference is a list of beacons; an empty list is no reference yet.
  if (isReferenceType(dataType)) return [];
  if (WITHOUT_DEFAULT.has(dataType)) return undefined;
  return "";
}

// One member per property that has a default, in schema order; a repeated name keeps its first
// position and the last default.
export function buildPropertyTemplate(cls: ClassRecord | undefined, now: Date = new Date()): JsonObject {
  const template: JsonObject = {};
  for (const property of propertiesOf(cls)) {
    const value = defaultValue(propertyDataType(property), now);
    if (value === undefined) continue;
    // defineProperty, so that a property called __proto__ becomes a member like any other
    Object.defineProperty(template, String(property.name), {
      value,
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return template;
}

const SCHEMA_TEMPLATE = {
  class: "MyClass",
  description: "Describe this class",
  vectorizer: "none",
  properties: [{ name: "title", dataType: ["text"], description: "Sample text field" }],
};

const BATCH_TEMPLATE_WITHOUT_CLASS = {
  objects: [{ class: "MyClass", properties: { title: "Sample title" } }],
};

export function buildInsertTemplate(mode: InsertMode, cls: ClassRecord | undefined, now: Date = new Date()): string {
  switch (mode) {
    case "schema":
      return prettyJson(SCHEMA_TEMPLATE);
    case "object":
      return prettyJson({ class: cls ? className(cls) : "MyClass", properties: buildPropertyTemplate(cls, now) });
    case "batch":
      return prettyJson(cls ? [buildPropertyTemplate(cls, now)] : BATCH_TEMPLATE_WITHOUT_CLASS);
  }
}
