// Reading the schema document: class lists, filters, counts and the vectorizer rule.
import type { ClassRecord, PropertyRecord, SchemaDocument } from "../types";
import { isRecord } from "./records";

const EMPTY: readonly ClassRecord[] = Object.freeze([]);

// The classes by name, ignoring case (ties by the exact name). Servers list them in no fixed order
// (Weaviate's own listing follows a hash map), and the rail, the Overview and the class chosen after a
// connect must not change from one connect to the next: a deliberate departure from the server's order.
export function classesOf(schema: SchemaDocument | null): readonly ClassRecord[] {
  const list: unknown = schema?.classes;
  if (!Array.isArray(list)) return EMPTY;
  // A malformed entry (null, a number) would break every panel that reads it; it is not a class.
  const entries: unknown[] = list;
  return entries.filter(isClassRecord).sort(byClassName);
}

function byClassName(a: ClassRecord, b: ClassRecord): number {
  return compareText(className(a).toLowerCase(), className(b).toLowerCase()) || compareText(className(a), className(b));
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function isClassRecord(value: unknown): value is ClassRecord {
  return isRecord(value);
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

// The class of exactly this name, if the schema has it.
export function classNamed(classes: readonly ClassRecord[], name: string): ClassRecord | undefined {
  return classes.find((cls) => className(cls) === name);
}

// The class named exactly as selected, else the first class, else none.
export function currentClassOf(classes: readonly ClassRecord[], selectedClassName: string): ClassRecord | undefined {
  return classes.find((cls) => cls.class === selectedClassName) ?? classes[0];
}

function isModule(name: unknown): name is string {
  return typeof name === "string" && name !== "" && name !== "none";
}

export interface NamedVector {
  name: string;
  // The module that makes its vectors; "none" when the user brings them.
  vectorizer: string;
  indexType: string;
}

// The entries of `vectorConfig` in the schema's order. Each names its module as the one key of its
// `vectorizer` object ({"text2vec-openai": {...}}).
export function namedVectorsOf(cls: ClassRecord | undefined): NamedVector[] {
  const config = cls?.vectorConfig;
  if (!isRecord(config)) return [];
  return Object.entries(config).map(([name, entry]) => {
    const settings = isRecord(entry) ? entry : {};
    const modules = isRecord(settings.vectorizer) ? Object.keys(settings.vectorizer) : [];
    const indexType = settings.vectorIndexType;
    return {
      name,
      vectorizer: modules[0] ?? "none",
      indexType: typeof indexType === "string" && indexType !== "" ? indexType : "default",
    };
  });
}

// A class-level vectorizer, or any named vector with a module of its own.
export function hasVectorizer(cls: ClassRecord | undefined): boolean {
  return isModule(cls?.vectorizer) || namedVectorsOf(cls).some((vector) => isModule(vector.vectorizer));
}

// "text2vec-openai (title_vec), none (own)" for a class with named vectors; else the class-level one,
// or `fallback` when it has none.
export function vectorizerText(cls: ClassRecord, fallback: string): string {
  const named = namedVectorsOf(cls);
  if (named.length === 0) return typeof cls.vectorizer === "string" && cls.vectorizer !== "" ? cls.vectorizer : fallback;
  return named.map((vector) => vector.vectorizer + " (" + vector.name + ")").join(", ");
}

// The named vectors a search can target, when the class has two or more (with one, the server takes
// it by itself): those with a module.
export function searchTargetsOf(cls: ClassRecord | undefined): string[] {
  const named = namedVectorsOf(cls);
  return named.length < 2 ? [] : named.filter((vector) => isModule(vector.vectorizer)).map((vector) => vector.name);
}

// The named vectors a search from a vector or an object can target, when the class has two or more:
// all of them, also those without a module (their vectors come with the objects).
export function vectorTargetsOf(cls: ClassRecord | undefined): string[] {
  const named = namedVectorsOf(cls);
  return named.length < 2 ? [] : named.map((vector) => vector.name);
}

// The class keeps vectors of its objects: named ones, a vectorizer, or a vector index of its own.
export function hasVectors(cls: ClassRecord | undefined): boolean {
  if (namedVectorsOf(cls).length > 0 || hasVectorizer(cls)) return true;
  return typeof cls?.vectorIndexType === "string" && cls.vectorIndexType !== "";
}

// The vector a search from a typed vector is compared with: the target chosen, the one named vector,
// or the class's own (none).
export function searchedVectorName(cls: ClassRecord | undefined, targetVector: string | undefined): string | undefined {
  if (targetVector !== undefined) return targetVector;
  const named = namedVectorsOf(cls);
  return named.length === 1 ? named[0].name : undefined;
}

export function isMultiTenant(cls: ClassRecord | undefined): boolean {
  const config = cls?.multiTenancyConfig;
  return isRecord(config) && config.enabled === true;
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

// The first entry of dataType as it stands; "" when it is absent or not text.
export function firstDataType(property: PropertyRecord | undefined): string {
  const first: unknown = Array.isArray(property?.dataType) ? property.dataType[0] : undefined;
  return typeof first === "string" ? first : "";
}

// A reference's type names the class it points to, so it begins with a capital letter; every value
// type ("text", "int[]", "object", "geoCoordinates") begins in lower case.
export function isReferenceType(type: string): boolean {
  if (type === "") return false;
  const initial = String.fromCodePoint(type.codePointAt(0)!);
  return initial !== initial.toLowerCase();
}

// The first entry of dataType, or "text" when the list is absent or empty.
export function propertyDataType(property: PropertyRecord): string {
  const first = Array.isArray(property.dataType) ? property.dataType[0] : undefined;
  return typeof first === "string" ? first : first === undefined ? "text" : String(first);
}
