import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ClassRecord } from "../types";
import {
  filterablePropertiesOf,
  filterValueMember,
  graphqlStringLiteral,
  graphqlWhereLiteral,
  newFilterRow,
  nextFilterKey,
  operatorsFor,
  parseFilterDate,
  valueFieldFor,
  whereOfRows,
  withFilterOperator,
  withFilterProperty,
  type FilterableProperty,
  type FilterOperator,
  type FilterRow,
} from "./filters";

const BOOK: ClassRecord = {
  class: "Book",
  invertedIndexConfig: { indexNullState: true },
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "author", dataType: ["Author"] },
    { name: "year", dataType: ["int"] },
    { name: "price", dataType: ["number"] },
    { name: "inPrint", dataType: ["boolean"] },
    { name: "published", dataType: ["date"] },
    { name: "isbn", dataType: ["uuid"] },
    { name: "tags", dataType: ["text[]"] },
    { name: "scores", dataType: ["int[]"] },
    { name: "meta", dataType: ["object"] },
    { name: "where", dataType: ["geoCoordinates"] },
    { name: "hidden", dataType: ["text"], indexFilterable: false },
    { name: "legacy", dataType: ["string"] },
    { name: "", dataType: ["text"] },
    { name: "untyped" },
  ],
};

const prop = (type: FilterableProperty["type"], list = false, name = "p"): FilterableProperty => ({ name, type, list, nullIndexed: true });
const row = (property: string, operator: FilterOperator, value: string, key = 1): FilterRow => ({ key, property, operator, value });

describe("the properties a filter can name", () => {
  it("keeps the filterable types and their lists, in schema order, and leaves out unindexed ones", () => {
    expect(filterablePropertiesOf(BOOK)).toStrictEqual([
      prop("text", false, "title"),
      prop("int", false, "year"),
      prop("number", false, "price"),
      prop("boolean", false, "inPrint"),
      prop("date", false, "published"),
      prop("uuid", false, "isbn"),
      prop("text", true, "tags"),
      prop("int", true, "scores"),
      prop("text", false, "legacy"),
    ]);
  });

  it("knows whether the class indexes null state", () => {
    const without = filterablePropertiesOf({ ...BOOK, invertedIndexConfig: { bm25: {} } });
    expect(without.every((property) => !property.nullIndexed)).toBe(true);
    expect(filterablePropertiesOf(BOOK).every((property) => property.nullIndexed)).toBe(true);
  });

  it("finds none without a class or properties", () => {
    expect(filterablePropertiesOf(undefined)).toStrictEqual([]);
    expect(filterablePropertiesOf({ class: "Draft" })).toStrictEqual([]);
  });
});

describe("operators by type", () => {
  const ranges = ["Equal", "NotEqual", "GreaterThan", "GreaterThanEqual", "LessThan", "LessThanEqual", "IsNull"];
  it.each<[string, FilterableProperty, string[]]>([
    ["text", prop("text"), ["Equal", "NotEqual", "Like", "ContainsAny", "IsNull"]],
    ["int", prop("int"), ranges],
    ["number", prop("number"), ranges],
    ["date", prop("date"), ranges],
    ["boolean", prop("boolean"), ["Equal", "IsNull"]],
    ["uuid", prop("uuid"), ["Equal", "NotEqual", "IsNull"]],
    ["text[]", prop("text", true), ["ContainsAny", "ContainsAll"]],
    ["date[]", prop("date", true), ["ContainsAny", "ContainsAll"]],
    ["boolean[]", prop("boolean", true), ["ContainsAny", "ContainsAll"]],
  ])("%s", (_, property, operators) => {
    expect(operatorsFor(property)).toStrictEqual(operators);
  });

  it("offers IsNull only where the class indexes null state", () => {
    expect(operatorsFor({ ...prop("text"), nullIndexed: false })).toStrictEqual(["Equal", "NotEqual", "Like", "ContainsAny"]);
    expect(operatorsFor({ ...prop("boolean"), nullIndexed: false })).toStrictEqual(["Equal"]);
  });

  it.each<[FilterableProperty, FilterOperator, string]>([
    [prop("int"), "GreaterThan", "number"],
    [prop("number"), "Equal", "number"],
    [prop("boolean"), "Equal", "boolean"],
    [prop("date"), "LessThan", "datetime"],
    [prop("text"), "Like", "text"],
    [prop("uuid"), "Equal", "text"],
    [prop("text"), "ContainsAny", "list"],
    [prop("int", true), "ContainsAll", "list"],
    [prop("date"), "IsNull", "null"],
  ])("a %j with %s takes its value in a %s field", (property, operator, field) => {
    expect(valueFieldFor(property, operator)).toBe(field);
  });
});

describe("editing rows", () => {
  const properties = filterablePropertiesOf(BOOK);
  const byName = (name: string) => properties.find((property) => property.name === name)!;

  it("starts a row on the first property and its first operator, selects with a choice made", () => {
    expect(newFilterRow(properties, 4)).toStrictEqual(row("title", "Equal", "", 4));
    expect(newFilterRow([prop("boolean")], 1)).toStrictEqual(row("p", "Equal", "true"));
    expect(newFilterRow([], 1)).toBeNull();
  });

  it("numbers rows after the highest key", () => {
    expect(nextFilterKey([])).toBe(1);
    expect(nextFilterKey([row("a", "Equal", "", 3), row("b", "Equal", "", 1)])).toBe(4);
  });

  it.each([
    ["keeps an operator the new type offers", row("year", "NotEqual", "3"), "published", row("published", "NotEqual", "")],
    ["takes the first operator otherwise", row("title", "Like", "a*"), "year", row("year", "Equal", "")],
    ["gives a boolean a choice", row("title", "Equal", "x"), "inPrint", row("inPrint", "Equal", "true")],
    ["gives a list its Contains", row("title", "Equal", "x"), "tags", row("tags", "ContainsAny", "")],
  ])("another property %s", (_, before, name, after) => {
    expect(withFilterProperty(before, byName(name))).toStrictEqual(after);
  });

  it.each([
    ["keeps a value typed in the same field", row("year", "Equal", "3"), "GreaterThan", "3"],
    ["starts IsNull at true", row("year", "Equal", "3"), "IsNull", "true"],
    ["clears the choice of IsNull for a typed field", row("year", "IsNull", "false"), "LessThan", ""],
    ["clears a text for a list", row("title", "Equal", "a b"), "ContainsAny", ""],
  ])("another operator %s", (_, before, operator, value) => {
    const after = withFilterOperator(before, byName(before.property), operator as FilterOperator);
    expect(after).toStrictEqual({ ...before, operator, value });
  });
});

describe("values", () => {
  it.each<[FilterableProperty, FilterOperator, string, object | null]>([
    [prop("text"), "Equal", " two words ", { valueText: " two words " }],
    [prop("text"), "Like", "moon*", { valueText: "moon*" }],
    [prop("text"), "Equal", "   ", null],
    [prop("text"), "Equal", "", null],
    [prop("int"), "Equal", "42", { valueInt: 42 }],
    [prop("int"), "Equal", " -7 ", { valueInt: -7 }],
    [prop("int"), "Equal", "1.5", null],
    [prop("int"), "Equal", "1e3", null],
    [prop("int"), "Equal", "9007199254740993", null],
    [prop("int"), "Equal", "", null],
    [prop("number"), "LessThan", "1.5", { valueNumber: 1.5 }],
    [prop("number"), "LessThan", "-.5", { valueNumber: -0.5 }],
    [prop("number"), "LessThan", "2e-3", { valueNumber: 0.002 }],
    [prop("number"), "LessThan", "12", { valueNumber: 12 }],
    [prop("number"), "LessThan", "0x10", null],
    [prop("number"), "LessThan", "Infinity", null],
    [prop("number"), "LessThan", "1,5", null],
    [prop("boolean"), "Equal", "true", { valueBoolean: true }],
    [prop("boolean"), "Equal", "false", { valueBoolean: false }],
    [prop("boolean"), "Equal", "yes", null],
    [prop("date"), "GreaterThan", "2024-03-01T12:30:00Z", { valueDate: "2024-03-01T12:30:00.000Z" }],
    [prop("date"), "GreaterThan", "2024-03-01T12:30:00+02:00", { valueDate: "2024-03-01T10:30:00.000Z" }],
    [prop("date"), "GreaterThan", "2024-02-30T00:00", null],
    [prop("date"), "GreaterThan", "2024-13-01T00:00", null],
    [prop("date"), "GreaterThan", "yesterday", null],
    [prop("date"), "GreaterThan", "", null],
    [prop("uuid"), "Equal", "0A2F7B5C-1111-4222-8333-444455556666", { valueText: "0a2f7b5c-1111-4222-8333-444455556666" }],
    [prop("uuid"), "Equal", "0a2f7b5c", null],
    [prop("text"), "IsNull", "true", { valueBoolean: true }],
    [prop("int"), "IsNull", "false", { valueBoolean: false }],
    [prop("text"), "ContainsAny", "space, nasa,,moon ", { valueTextArray: ["space", "nasa", "moon"] }],
    [prop("text", true), "ContainsAll", "a", { valueTextArray: ["a"] }],
    [prop("text", true), "ContainsAll", " , ,", null],
    [prop("int", true), "ContainsAny", "1, 2,3", { valueIntArray: [1, 2, 3] }],
    [prop("int", true), "ContainsAny", "1, two", null],
    [prop("number", true), "ContainsAny", "1.5,2", { valueNumberArray: [1.5, 2] }],
    [prop("boolean", true), "ContainsAny", "true, FALSE", { valueBooleanArray: [true, false] }],
    [prop("date", true), "ContainsAny", "2024-01-01T00:00:00Z, 2025-06-30T23:59:59Z", { valueDateArray: ["2024-01-01T00:00:00.000Z", "2025-06-30T23:59:59.000Z"] }],
    [prop("uuid", true), "ContainsAll", "0a2f7b5c-1111-4222-8333-444455556666", { valueTextArray: ["0a2f7b5c-1111-4222-8333-444455556666"] }],
  ])("%j %s %j is %j", (property, operator, text, member) => {
    expect(filterValueMember(property, operator, text)).toStrictEqual(member);
  });

  // A date-time field holds UTC, whatever the zone the workbench runs in (here one that is not UTC).
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "Europe/Berlin";
  });
  afterAll(() => {
    process.env.TZ = zone;
  });
  it.each([
    ["2024-03-01T12:30", "2024-03-01T12:30:00.000Z"],
    ["2024-03-01T12:30:15", "2024-03-01T12:30:15.000Z"],
    ["2024-03-01", "2024-03-01T00:00:00.000Z"],
    ["2024-03-01T12:30:15+02:00", "2024-03-01T10:30:15.000Z"],
  ])("reads %s as %s", (text, moment) => {
    expect(parseFilterDate(text)).toBe(moment);
  });

  it.each(["2024-02-29T00:00:00Z", "2023-02-29T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:00:00+25:00"])(
    "knows real moments from others: %s",
    (text) => {
      expect(parseFilterDate(text) !== null).toBe(text === "2024-02-29T00:00:00Z");
    },
  );
});

describe("the where filter", () => {
  it("is absent without rows", () => {
    expect(whereOfRows([], BOOK)).toStrictEqual({});
  });

  it("is the condition of a single row", () => {
    expect(whereOfRows([row("year", "GreaterThan", "1980")], BOOK)).toStrictEqual({
      where: { path: ["year"], operator: "GreaterThan", valueInt: 1980 },
    });
  });

  it("combines rows with And, in their order", () => {
    const rows = [row("title", "Like", "moon*", 1), row("tags", "ContainsAny", "space, nasa", 2), row("inPrint", "IsNull", "false", 3)];
    expect(whereOfRows(rows, BOOK)).toStrictEqual({
      where: {
        operator: "And",
        operands: [
          { path: ["title"], operator: "Like", valueText: "moon*" },
          { path: ["tags"], operator: "ContainsAny", valueTextArray: ["space", "nasa"] },
          { path: ["inPrint"], operator: "IsNull", valueBoolean: false },
        ],
      },
    });
  });

  it.each([
    ["an invalid value", [row("title", "Equal", "x"), row("year", "Equal", "1.5")], "Filter value for year is not a valid int."],
    ["an invalid list item", [row("scores", "ContainsAll", "1, x")], "Filter value for scores is not a valid int."],
    ["an empty value", [row("published", "LessThan", "")], "Filter value for published is not a valid date."],
    ["a property the class lacks", [row("nope", "Equal", "x")], "Filter on nope does not fit this class."],
    ["an operator the type lacks", [row("year", "Like", "1*")], "Filter on year does not fit this class."],
  ])("has a problem with %s", (_, rows, problem) => {
    expect(whereOfRows(rows, BOOK)).toStrictEqual({ problem });
  });
});

describe("the GraphQL literal", () => {
  it.each([
    ["plain", "moon", '"moon"'],
    ["quotes", 'say "hi"', '"say \\"hi\\""'],
    ["backslashes first", 'a\\"b', '"a\\\\\\"b"'],
    ["line breaks and tabs", "a\nb\r\tc", '"a\\nb\\r\\tc"'],
    ["other control characters", "a\u0001b\u001f", '"a\\u0001b\\u001f"'],
    ["non-ASCII as it is", "Škoda ☃", '"Škoda ☃"'],
  ])("escapes a text value: %s", (_, text, literal) => {
    expect(graphqlStringLiteral(text)).toBe(literal);
  });

  it("writes a condition with a bare operator and the value member", () => {
    expect(graphqlWhereLiteral({ path: ["title"], operator: "Equal", valueText: 'a "b"\n' })).toBe(
      '{path: ["title"], operator: Equal, valueText: "a \\"b\\"\\n"}',
    );
  });

  it("writes lists in the value member itself, and the And of rows", () => {
    const { where } = whereOfRows(
      [row("scores", "ContainsAll", "1,2", 1), row("price", "LessThanEqual", "9.5", 2), row("inPrint", "Equal", "false", 3), row("tags", "ContainsAny", "a,b", 4)],
      BOOK,
    );
    expect(graphqlWhereLiteral(where!)).toBe(
      "{operator: And, operands: [" +
        '{path: ["scores"], operator: ContainsAll, valueInt: [1, 2]}, ' +
        '{path: ["price"], operator: LessThanEqual, valueNumber: 9.5}, ' +
        '{path: ["inPrint"], operator: Equal, valueBoolean: false}, ' +
        '{path: ["tags"], operator: ContainsAny, valueText: ["a", "b"]}' +
        "]}",
    );
  });
});
