// Reading the schema document: class lists, filters, counts and the vectorizer rule.
import type { ClassRecord, PropertyRecord, SchemaDocument } from "../types";

const EMPTY: readonly ClassRecord[] = Object.freeze([]);

export function classesOf(schema: SchemaDocument | null): readonly ClassRecord[] {
  const list: unknown = schema?.classes;
  if (!Array.isArray(list)) return EMPTY;
  // A malformed entry (null, a number) would break every panel that reads it; it is not a class.
  const entries: unknown[] = list;
  return entries.every(isRecord) ? (entries as ClassRecord[]) : entries.filter(isRecord);
}

function isRecord(value: unknown): value is ClassRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function className(cls: ClassRecord): string {
  return typeof cls.class === "string" ? cls.class : String(cls.class ?? "");
}

// Narrowed to the target class (ignoring case), then to names containing the search text (ignoring case).
export function visibleClassesOf(
  classes: readonly ClassRecord[],
  targetClass: string,
  classSearch: string,
): readonly ClassRecord[] {
  const target = targetClass.trim().toLowerCase();
  const search = classSearch.trim().toLowerCase();
  if (target === "" && search === "") return classes;
  return classes.filter((cls) => {
    const name = className(cls).toLowerCase();
    return (target === "" || name === target) && (search === "" || name.includes(search));
  });
}

// The class named exactly as selected, else the first class, else none.
export function currentClassOf(classes: readonly ClassRecord[], selectedClassName: string): ClassRecord | undefined {
  return classes.find((cls) => cls.class === selectedClassName) ?? classes[0];
}

export function hasVectorizer(cls: ClassRecord | undefined): boolean {
  const vectorizer = cls?.vectorizer;
  return typeof vectorizer === "string" && vectorizer !== "" && vectorizer !== "none";
}

export function propertiesOf(cls: ClassRecord | undefined): readonly PropertyRecord[] {
  const list = cls?.properties;
  return Array.isArray(list) ? list : [];
}

export function propertyCount(cls: ClassRecord | undefined): number {
  return propertiesOf(cls).length;
}

export function totalPropertyCount(classes: readonly ClassRecord[]): number {
  let total = 0;
  for (const cls of classes) total += propertyCount(cls);
  return total;
}

// The first entry of dataType, or "text" when the list is absent or empty.
export function propertyDataType(property: PropertyRecord): string {
  const first = Array.isArray(property.dataType) ? property.dataType[0] : undefined;
  return typeof first === "string" ? first : first === undefined ? "text" : String(first);
}
