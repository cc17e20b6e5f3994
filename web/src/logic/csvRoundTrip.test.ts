import { describe, expect, it } from "vitest";
import fc from "fast-check";
import type { ClassRecord } from "../types";
import { parseCsv } from "./csv";
import { guardedCell, unguardedCell } from "./csvFormula";
import { csvCell, csvColumnsOf, csvHeaderLine, csvRecordLine } from "./exportFormat";
import { SAMPLE_CLASS } from "../../../tests/e2e/support/everyType";

// Every data type Weaviate has, as the round trip in Chromium uses it.
const EVERY_TYPE = SAMPLE_CLASS as ClassRecord;

const ID = "5b6a0c62-1f0e-4c4b-9a51-1d2a3f4e5a6b";

// Writes one record as the export does and reads the file back as the import does.
function roundTrip(record: Record<string, unknown>, cls: ClassRecord = EVERY_TYPE, vectors = false): unknown {
  const columns = csvColumnsOf(cls, vectors);
  return parseCsv(csvHeaderLine(columns) + csvRecordLine(record, columns), cls)[0];
}

describe("a CSV cell reads back as the value it was written from", () => {
  it.each([
    ["text", "title", 'Hello, "world"\r\nline two'],
    ["text in other scripts", "title", "Grüße, 東京 🎉"],
    ["text that looks like a list", "title", '["not","a","list"]'],
    ["a text list", "tags", ["pasta", "galaxy", "a|b", "", "=SUM(A1)"]],
    ["an empty list", "tags", []],
    ["an int", "count", -42],
    ["an int list", "counts", [1, -2, 3]],
    ["a number", "score", 0.1],
    ["a large number", "score", 1e300],
    ["a number list", "scores", [0.5, -1e-7]],
    ["a boolean", "done", false],
    ["a boolean list", "flags", [true, false]],
    ["a date", "at", "2024-05-01T09:30:00.123+02:00"],
    ["a date list", "ats", ["2024-05-01T09:30:00Z", "1999-12-31T23:59:59Z"]],
    ["a uuid", "ref", ID],
    ["a uuid list", "refs", [ID, ID]],
    ["an object with a nested list", "meta", { city: "Oslo", inner: { list: [{ n: 1 }, { n: 2 }] } }],
    ["an object list", "parts", [{ name: "a" }, { name: "b, c" }]],
    ["geo coordinates", "place", { latitude: 52.5, longitude: 13.4 }],
    ["a phone number", "phone", { input: "+49 30 1234567", defaultCountry: "DE", valid: true }],
    ["a blob beginning with +", "data", "+/8AAA=="],
    ["references", "author", [{ beacon: "weaviate://localhost/Author/" + ID, href: "/v1/objects/Author/" + ID }]],
  ])("%s", (_, name, value) => {
    const record = { class: SAMPLE_CLASS.class, id: ID, properties: { [name]: value } };
    expect(roundTrip(record)).toStrictEqual({ class: SAMPLE_CLASS.class, id: ID, properties: { [name]: value } });
  });

  it("keeps the vector and named vectors as the object's own members", () => {
    const legacy: ClassRecord = { class: "Sample", properties: [{ name: "title", dataType: ["text"] }] };
    const record = { class: "Sample", id: ID, properties: { title: "x" }, vector: [0.25, -1, 3e-8] };
    expect(roundTrip(record, legacy, true)).toStrictEqual(record);
    const named: ClassRecord = { ...legacy, vectorConfig: { a: { vectorizer: { none: {} } }, b: { vectorizer: { none: {} } } } };
    const withNamed = { class: "Sample", id: ID, properties: { title: "x" }, vectors: { a: [1, 2], b: [3] } };
    expect(roundTrip(withNamed, named, true)).toStrictEqual(withNamed);
  });
});

describe("the id, vector and vectors.<name> columns", () => {
  const CLASS: ClassRecord = { class: "Article", properties: [{ name: "title", dataType: ["text"] }, { name: "tags", dataType: ["text[]"] }] };

  it.each([
    ["id sets the object's id", `id,title\n${ID},A\n`, [{ class: "Article", id: ID, properties: { title: "A" } }]],
    ["an empty id cell gives an object without id", `id,title\n,A\n`, [{ class: "Article", properties: { title: "A" } }]],
    ["vector alone", "title,vector\nA,\"[1,2]\"\n", [{ class: "Article", properties: { title: "A" }, vector: [1, 2] }]],
    ["named vectors", "vectors.x,title,vectors.y\n[1],A,[2]\n", [{ class: "Article", properties: { title: "A" }, vectors: { x: [1], y: [2] } }]],
    ["without id or vector columns rows stay plain properties", "title,tags\nA,a|b\n", [{ title: "A", tags: ["a", "b"] }]],
    ["a list cell that is not a JSON array keeps the | rule", "title,tags\nA,[draft]|x\n", [{ title: "A", tags: ["[draft]", "x"] }]],
  ])("%s", (_, text, expected) => {
    expect(parseCsv(text, CLASS)).toStrictEqual(expected);
  });

  it("leave a property of the same name a property", () => {
    const own: ClassRecord = { class: "Odd", properties: [{ name: "vector", dataType: ["text"] }] };
    expect(parseCsv("vector\nA\n", own)).toStrictEqual([{ vector: "A" }]);
  });

  it("are plain text columns without a class", () => {
    expect(parseCsv(`id,vector\n${ID},[1]\n`, undefined)).toStrictEqual([{ id: ID, vector: "[1]" }]);
  });
});

describe("the formula guard", () => {
  it.each([
    ["=SUM(A1:A9)", "'=SUM(A1:A9)"],
    ["+49 30 1234567", "'+49 30 1234567"],
    ["-5", "'-5"],
    ["@cmd", "'@cmd"],
    ["\tindented", "'\tindented"],
    ["\rreturn", "'\rreturn"],
    ["'=already quoted", "''=already quoted"],
    ["''-twice", "'''-twice"],
    ["'plain quote", "'plain quote"],
    ["a=b", "a=b"],
    ["", ""],
  ])("%j is written %j and read back", (text, written) => {
    expect(guardedCell(text)).toBe(written);
    expect(unguardedCell(written)).toBe(text);
  });

  it("is undone by the import for every text", () => {
    const unit = fc.constantFrom("'", "=", "+", "-", "@", "\t", "\r", "a", " ");
    fc.assert(
      fc.property(fc.string({ unit, maxLength: 8 }), (text) => {
        expect(unguardedCell(guardedCell(text))).toBe(text);
      }),
      { numRuns: 2000 },
    );
  });

  it("applies to text cells and headers, not to numbers", () => {
    expect(csvCell("=1+1")).toBe("'=1+1");
    expect(csvCell("-1,5")).toBe("\"'-1,5\"");
    expect(csvCell(-1)).toBe("-1");
    expect(csvCell(["=x"])).toBe('"[""=x""]"');
    expect(csvHeaderLine([{ header: "=x", read: () => null }])).toBe("'=x\r\n");
  });

  it("is removed from text cells on import, also of files made elsewhere", () => {
    expect(parseCsv("title,count\n'=1+1,'-5\n'plain,3\n", EVERY_TYPE)).toStrictEqual([
      { title: "=1+1", count: null },
      { title: "'plain", count: 3 },
    ]);
  });
});
