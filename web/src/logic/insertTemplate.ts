// Prefilled text of the insert editor, built from the class schema so the user only fills in values.
import type { ClassRecord, InsertMode, JsonObject, JsonValue } from "../types";
import { className, propertiesOf, propertyDataType } from "./schema";
import { prettyJson } from "./prettyJson";

function defaultValue(dataType: string, now: Date): JsonValue {
  if (dataType === "int" || dataType === "number") return 0;
  if (dataType === "boolean") return false;
  if (dataType === "date") return now.toISOString();
  if (dataType.endsWith("[]")) return [];
  return "";
}

// One member per property, in schema order; a repeated name keeps its first position and the last default.
export function buildPropertyTemplate(cls: ClassRecord | undefined, now: Date = new Date()): JsonObject {
  const template: JsonObject = {};
  for (const property of propertiesOf(cls)) {
    // defineProperty, so that a property called __proto__ becomes a member like any other
    Object.defineProperty(template, String(property.name), {
      value: defaultValue(propertyDataType(property), now),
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
