// The Objects tab's filter rows, and the `where` filter they make.
//
// A row is a property of the current class, an operator that suits the property's type, and the value
// as the user typed it. Rows combine with And. The filter is built once, in Weaviate's JSON form (the
// REST Search and aggregate body member `where`); the GraphQL literal is written from that same JSON,
// so that both roads always ask for the same objects. requestScope.ts carries the result to every road.
import type { ClassRecord, JsonObject, JsonValue } from "../types";
import { firstDataType, propertiesOf } from "./schema";

export type FilterOperator =
  | "Equal"
  | "NotEqual"
  | "Like"
  | "GreaterThan"
  | "GreaterThanEqual"
  | "LessThan"
  | "LessThanEqual"
  | "IsNull"
  | "ContainsAny"
  | "ContainsAll";

// The value types a filter can compare; a list property holds several values of one of them.
export type FilterValueType = "text" | "int" | "number" | "boolean" | "date" | "uuid";

export interface FilterableProperty {
  name: string;
  type: FilterValueType;
  list: boolean;
  // The class indexes null state (invertedIndexConfig.indexNullState): without it Weaviate refuses IsNull.
  nullIndexed: boolean;
}

export interface FilterRow {
  // Tells rows apart while the user edits them (the panel's key); never sent.
  key: number;
  property: string;
  operator: FilterOperator;
  // As typed: the field's text, "true"/"false" for a boolean or IsNull, comma-separated for Contains….
  value: string;
}

// The kind of field a row's value is typed in.
export type FilterValueField = "text" | "number" | "boolean" | "datetime" | "list" | "null";

// Weaviate's JSON form: one condition, or the And of several.
export type WhereFilter = JsonObject;

const TYPES: Readonly<Record<string, FilterValueType>> = {
  text: "text",
  // The name older servers gave text properties.
  string: "text",
  int: "int",
  number: "number",
  boolean: "boolean",
  date: "date",
  uuid: "uuid",
};

// The properties a filter can name, in schema order: those of a filterable type whose index allows it
// (a property created with indexFilterable false is refused by the server).
export function filterablePropertiesOf(cls: ClassRecord | undefined): FilterableProperty[] {
  const found: FilterableProperty[] = [];
  const index = cls?.invertedIndexConfig;
  const nullIndexed = typeof index === "object" && index !== null && (index as { indexNullState?: unknown }).indexNullState === true;
  for (const property of propertiesOf(cls)) {
    const first = firstDataType(property);
    if (typeof property?.name !== "string" || property.name === "" || first === "") continue;
    if (property.indexFilterable === false) continue;
    const list = first.endsWith("[]");
    const type = TYPES[list ? first.slice(0, -2) : first];
    if (type !== undefined) found.push({ name: property.name, type, list, nullIndexed });
  }
  return found;
}

const ORDERED: readonly FilterOperator[] = ["Equal", "NotEqual", "GreaterThan", "GreaterThanEqual", "LessThan", "LessThanEqual", "IsNull"];

// The operators a property's type offers, the first being a new row's. IsNull only where the class
// indexes null state: elsewhere the server fails every such filter.
export function operatorsFor(property: FilterableProperty): readonly FilterOperator[] {
  const operators = operatorsOfType(property);
  return property.nullIndexed ? operators : operators.filter((operator) => operator !== "IsNull");
}

function operatorsOfType(property: FilterableProperty): readonly FilterOperator[] {
  if (property.list) return ["ContainsAny", "ContainsAll"];
  switch (property.type) {
    case "text":
      return ["Equal", "NotEqual", "Like", "ContainsAny", "IsNull"];
    case "int":
    case "number":
    case "date":
      return ORDERED;
    case "boolean":
      return ["Equal", "IsNull"];
    case "uuid":
      return ["Equal", "NotEqual", "IsNull"];
  }
}

export function valueFieldFor(property: FilterableProperty, operator: FilterOperator): FilterValueField {
  if (operator === "IsNull") return "null";
  if (operator === "ContainsAny" || operator === "ContainsAll") return "list";
  switch (property.type) {
    case "int":
    case "number":
      return "number";
    case "boolean":
      return "boolean";
    case "date":
      return "datetime";
    case "text":
    case "uuid":
      return "text";
  }
}

// A select's fields start with a choice made; the typed ones start empty.
function defaultValue(field: FilterValueField): string {
  return field === "boolean" || field === "null" ? "true" : "";
}

// A new row on the class's first filterable property; none when the class has no such property.
export function newFilterRow(properties: readonly FilterableProperty[], key: number): FilterRow | null {
  const property = properties[0];
  if (property === undefined) return null;
  const operator = operatorsFor(property)[0];
  return { key, property: property.name, operator, value: defaultValue(valueFieldFor(property, operator)) };
}

// The key of a row added after `rows`.
export function nextFilterKey(rows: readonly FilterRow[]): number {
  return rows.reduce((highest, row) => Math.max(highest, row.key), 0) + 1;
}

// Another property: the operator stays where the new type offers it, and the value starts afresh.
export function withFilterProperty(row: FilterRow, property: FilterableProperty): FilterRow {
  const operators = operatorsFor(property);
  const operator = operators.includes(row.operator) ? row.operator : operators[0];
  return { ...row, property: property.name, operator, value: defaultValue(valueFieldFor(property, operator)) };
}

// Another operator: the value stays while it is typed in the same kind of field.
export function withFilterOperator(row: FilterRow, property: FilterableProperty, operator: FilterOperator): FilterRow {
  const before = valueFieldFor(property, row.operator);
  const after = valueFieldFor(property, operator);
  return { ...row, operator, value: before === after ? row.value : defaultValue(after) };
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const INT = /^[+-]?\d+$/;
const NUMBER = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;
// What a date-time field holds (UTC), or RFC 3339 with a zone, or a bare date (midnight UTC).
const DATE = /^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?([Zz]|[+-]\d{2}:\d{2})?)?$/;

function daysIn(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

// RFC 3339 in UTC, as Weaviate reads a date; null for text that is no real moment (the 30th of
// February would otherwise roll over into March).
export function parseFilterDate(text: string): string | null {
  const parts = DATE.exec(text.trim());
  if (parts === null) return null;
  const [, year, month, day, hour = "00", minute = "00", second = "00", fraction = "", zone] = parts;
  const [y, mo, d, h, mi, s] = [year, month, day, hour, minute, second].map(Number);
  if (mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo) || h > 23 || mi > 59 || s > 59) return null;
  if (zone !== undefined && zone.length > 1 && (Number(zone.slice(1, 3)) > 23 || Number(zone.slice(4)) > 59)) return null;
  const iso = year + "-" + month + "-" + day + "T" + hour + ":" + minute + ":" + second + fraction.slice(0, 4);
  // Without a zone the text is UTC, as the field says (ECMAScript alone would read local time, and the
  // same filter would find other objects in another time zone).
  const moment = new Date(iso + (zone === undefined ? "Z" : zone.toUpperCase()));
  return Number.isNaN(moment.getTime()) ? null : moment.toISOString();
}

// One value of the property's type, or undefined when the text is not one.
function parseOne(type: FilterValueType, text: string): JsonValue | undefined {
  const trimmed = text.trim();
  switch (type) {
    case "text":
      return trimmed === "" ? undefined : text;
    case "int": {
      const value = Number(trimmed);
      return INT.test(trimmed) && Number.isSafeInteger(value) ? value : undefined;
    }
    case "number": {
      const value = Number(trimmed);
      return NUMBER.test(trimmed) && Number.isFinite(value) ? value : undefined;
    }
    case "boolean": {
      const lower = trimmed.toLowerCase();
      return lower === "true" ? true : lower === "false" ? false : undefined;
    }
    case "date":
      return parseFilterDate(trimmed) ?? undefined;
    case "uuid":
      return UUID.test(trimmed) ? trimmed.toLowerCase() : undefined;
  }
}

// "a, b,,c" is the three values a, b and c; the items of a list are trimmed (also text: the blank after
// a comma belongs to the list, not to the value).
function parseList(type: FilterValueType, text: string): JsonValue[] | undefined {
  const items = text.split(",").map((item) => item.trim()).filter((item) => item !== "");
  const values = items.map((item) => parseOne(type, item));
  return values.length > 0 && values.every((value) => value !== undefined) ? (values as JsonValue[]) : undefined;
}

const VALUE_KEYS: Readonly<Record<FilterValueType, string>> = {
  text: "valueText",
  uuid: "valueText",
  int: "valueInt",
  number: "valueNumber",
  boolean: "valueBoolean",
  date: "valueDate",
};

// The value member of a row's condition ({"valueInt": 3}, {"valueTextArray": ["a", "b"]}), or null when
// the value is not one of the property's type.
export function filterValueMember(property: FilterableProperty, operator: FilterOperator, text: string): JsonObject | null {
  const field = valueFieldFor(property, operator);
  if (field === "null") {
    const isNull = parseOne("boolean", text);
    return isNull === undefined ? null : { valueBoolean: isNull };
  }
  const key = VALUE_KEYS[property.type];
  if (field === "list") {
    const values = parseList(property.type, text);
    return values === undefined ? null : { [key + "Array"]: values };
  }
  const value = parseOne(property.type, text);
  return value === undefined ? null : { [key]: value };
}

// The message that blocks a search while a row's value is not valid; the type is the type of one value.
export function invalidFilterMessage(property: FilterableProperty): string {
  return "Filter value for " + property.name + " is not a valid " + property.type + ".";
}

// The condition of one row, or the reason it has none.
export function rowCondition(
  row: FilterRow,
  properties: readonly FilterableProperty[],
): { condition: WhereFilter } | { problem: string } {
  const property = properties.find((candidate) => candidate.name === row.property);
  // A row can only name a property of its class (the rows go when the class changes): a stale one is a
  // fault that must not widen the filter silently.
  if (property === undefined || !operatorsFor(property).includes(row.operator)) {
    return { problem: "Filter on " + row.property + " does not fit this class." };
  }
  const value = filterValueMember(property, row.operator, row.value);
  if (value === null) return { problem: invalidFilterMessage(property) };
  return { condition: { path: [property.name], operator: row.operator, ...value } };
}

// The And of the rows; no filter without rows; the first row's problem when one has an invalid value.
export function whereOfRows(
  rows: readonly FilterRow[],
  cls: ClassRecord | undefined,
): { where?: WhereFilter; problem?: string } {
  if (rows.length === 0) return {};
  const properties = filterablePropertiesOf(cls);
  const conditions: WhereFilter[] = [];
  for (const row of rows) {
    const outcome = rowCondition(row, properties);
    if ("problem" in outcome) return { problem: outcome.problem };
    conditions.push(outcome.condition);
  }
  return { where: conditions.length === 1 ? conditions[0] : { operator: "And", operands: conditions } };
}

// The rows whose value field is marked: those whose value is not one of their property's type.
export function isRowInvalid(row: FilterRow, properties: readonly FilterableProperty[]): boolean {
  return "problem" in rowCondition(row, properties);
}

// A GraphQL string literal. JSON's escapes are GraphQL's (\" \\ \n \t \uXXXX...), and JSON escapes every
// control character, which a GraphQL string may not hold raw.
export function graphqlStringLiteral(text: string): string {
  return JSON.stringify(text);
}

// GraphQL takes a list in the value member itself (valueText: ["a", "b"]); REST names it valueTextArray.
function graphqlMemberName(name: string): string {
  return name.startsWith("value") && name.endsWith("Array") ? name.slice(0, -"Array".length) : name;
}

function graphqlValue(name: string, value: JsonValue): string {
  if (name === "operator" && typeof value === "string") return value;
  if (typeof value === "string") return graphqlStringLiteral(value);
  if (Array.isArray(value)) return "[" + value.map((item) => graphqlValue(name, item)).join(", ") + "]";
  if (value !== null && typeof value === "object") return graphqlObject(value);
  return String(value);
}

function graphqlObject(object: JsonObject): string {
  const members = Object.entries(object).map(([name, value]) => graphqlMemberName(name) + ": " + graphqlValue(name, value));
  return "{" + members.join(", ") + "}";
}

// The `where` argument's value in a GraphQL query, written from the JSON form: bare operator names,
// quoted and escaped strings, lists in the value members.
export function graphqlWhereLiteral(where: WhereFilter): string {
  return graphqlObject(where);
}
