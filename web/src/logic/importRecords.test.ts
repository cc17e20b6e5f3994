import { describe, expect, it } from "vitest";
import type { ClassRecord, InsertMode } from "../types";
import { exportedArraySteps, jsonLinesSteps } from "./importRecords";
import { importedEditorText } from "./importText";
import { exportWriter } from "./exportFormat";
import { allAtOnce } from "./insertSteps";

const ARTICLE: ClassRecord = { class: "Article", properties: [{ name: "title", dataType: ["text"] }] };
const ID = "0b4c1f36-7a7e-4b71-8d2c-5f3e9f0a1c2d";

const listed = (id: string, title: string) => ({
  class: "Article",
  id,
  properties: { title },
  vector: [0.5, 1],
  tenant: "acme",
  creationTimeUnix: 1700000000000,
  lastUpdateTimeUnix: 1700000000001,
});
const kept = (id: string, title: string) => ({ class: "Article", id, properties: { title }, vector: [0.5, 1], tenant: "acme" });

const lines = (text: string, stepChars = Infinity) => allAtOnce(jsonLinesSteps(text, ARTICLE, Infinity, stepChars));
const refusal = (run: () => unknown) => {
  try {
    run();
  } catch (failure) {
    return (failure as Error).message;
  }
  return "no refusal";
};

describe("the JSON Lines reader", () => {
  it.each([
    ["records lose times", JSON.stringify(listed(ID, "A")) + "\n", [kept(ID, "A")]],
    ["blank lines and CR LF", "\r\n" + JSON.stringify(listed(ID, "A")) + "\r\n  \n" + JSON.stringify(listed(ID, "B")), [kept(ID, "A"), kept(ID, "B")]],
    ["a record without class takes the current one", '{"id":"x","properties":{"title":"A"}}\n', [{ class: "Article", id: "x", properties: { title: "A" } }]],
    ["null members and _additional are dropped", '{"class":"Article","properties":null,"vector":null,"_additional":{"distance":0.1}}', [{ class: "Article", properties: {} }]],
    ["an empty file", "", []],
  ])("%s", (_, text, expected) => {
    expect(lines(text)).toStrictEqual(expected);
  });

  it.each([
    ["a line that is not JSON", '{"class":"Article","properties":{}}\n\n{"class":', "Line 3 is not JSON: "],
    ["a line that is not an object", '{"class":"Article","properties":{}}\n[1]\n', "Line 2 is not a JSON object."],
    ["another class", '\n{"class":"Author","properties":{}}\n', 'Line 2 is an object of the class "Author", not of Article.'],
    ["plain properties", '{"title":"A"}\n', 'Line 1 has a member "title" that an exported object does not have.'],
    ["properties that are no object", '{"class":"Article","properties":"A"}\n', "Line 1 has properties that are not a JSON object."],
  ])("refuses %s by its number", (_, text, message) => {
    expect(refusal(() => lines(text))).toContain(message);
  });

  it("counts lines across steps", () => {
    const text = Array.from({ length: 50 }, (_, index) => JSON.stringify(listed(ID, "t" + index))).join("\n") + '\n{"title":1}\n';
    expect(refusal(() => lines(text, 100))).toBe('Line 51 has a member "title" that an exported object does not have.');
  });
});

describe("the export's JSON array", () => {
  const array = (text: string) => allAtOnce(exportedArraySteps(text, ARTICLE));

  it("reads every record line, with or without CR LF", () => {
    const text = "[\n" + JSON.stringify(listed(ID, "A")) + ",\n" + JSON.stringify(listed(ID, "B")) + "\n]\n";
    expect(array(text)).toStrictEqual([kept(ID, "A"), kept(ID, "B")]);
    expect(array(text.replaceAll("\n", "\r\n"))).toStrictEqual([kept(ID, "A"), kept(ID, "B")]);
  });

  it.each([
    ["pretty printed JSON", JSON.stringify([listed(ID, "A")], null, 2)],
    ["an array of plain properties", '[\n{"title":"A"},\n{"title":"B"}\n]\n'],
    ["the batch form", '{"objects":[{"class":"Article","properties":{}}]}'],
    ["an empty array", "[]\n"],
  ])("is not taken for %s", (_, text) => {
    expect(array(text)).toBeUndefined();
  });

  it.each([
    ["another class", "[\n" + JSON.stringify(listed(ID, "A")) + ",\n" + '{"class":"Author","id":"x","properties":{}}' + "\n]\n", 'Line 3 is an object of the class "Author", not of Article.'],
    ["text after the end", "[\n" + JSON.stringify(listed(ID, "A")) + "\n]\nmore\n", "Line 4 follows the end of the array."],
    ["a cut file", "[\n" + JSON.stringify(listed(ID, "A")) + ",\n", 'The array is not closed: the file ends before its last line "]".'],
  ])("refuses %s", (_, text, message) => {
    expect(refusal(() => array(text))).toBe(message);
  });
});

describe("importing an export", () => {
  const pages = [[listed(ID, "A"), listed("1" + ID.slice(1), 'B "b"\n')], [listed("2" + ID.slice(1), "😀")]];
  const editor = (name: string, text: string, mode: InsertMode) => allAtOnce(importedEditorText(name, text, mode, ARTICLE)).text;

  it.each(["json", "jsonl"] as const)("as %s gives the batch of its objects, or the first in object mode", (format) => {
    const writer = exportWriter(format, ARTICLE, true);
    const file = writer.start() + pages.map((page) => writer.page(page)).join("") + writer.end();
    const objects = pages.flat().map((record) => kept(record.id, record.properties.title));
    expect(JSON.parse(editor("Article-2027-01-04." + format, file, "batch"))).toStrictEqual(objects);
    expect(editor("Article-2027-01-04." + format.toUpperCase(), file, "object")).toBe(JSON.stringify(objects[0], null, 2));
  });

  it("leaves any other JSON file as it is", () => {
    const text = '[\n{"title":"A"}\n]\n';
    expect(editor("data.json", text, "batch")).toBe(text);
  });
});
