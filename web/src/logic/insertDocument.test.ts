import { describe, expect, it } from "vitest";
import { documentSteps } from "./insertDocument";
import type { Steps } from "./insertSteps";

function run<T>(steps: Steps<T>): { value: T; turns: number } {
  for (let turns = 0; ; turns++) {
    const step = steps.next();
    if (step.done) return { value: step.value, turns };
  }
}

const objects = Array.from({ length: 30 }, (_, index) => ({
  class: "A",
  properties: { text: `a, [b] {c} "d" \\ ${index}`, list: [index, [index, { n: null }], []], empty: {} },
}));
const pretty = (value: unknown) => JSON.stringify(value, null, 2);

describe("documentSteps", () => {
  // Small steps, so that every text below is cut into many runs.
  const STEP = 16;

  it.each([
    ["a list", pretty(objects)],
    ["a compact list", JSON.stringify(objects)],
    ["a list of numbers, texts and lists", "[1, 2.5e3, -0, true, null, \"x,]\", [1, [2, [3]]], {\"a\": [1, 2]}, \"\\\\\", \"\\\"\"]"],
    ["the objects form with more members", pretty({ objects, extra: { a: [1, 2] }, tail: "x" })],
    ["the objects form with blanks around", `\n\t { "objects" :\r\n ${JSON.stringify(objects)} , "more" : [1,2] }  \n`],
    ["the objects form not first", pretty({ extra: [1, 2, 3, 4, 5, 6, 7, 8], objects })],
    ["a second objects member, which wins", JSON.stringify({ objects, more: 1, objects2: 2 }).replace('"objects2"', '"objects"')],
    ["objects that are not a list", pretty({ objects: { a: 1, b: [1, 2, 3, 4, 5, 6, 7, 8, 9] } })],
    ["an empty list", "[                    ]"],
    ["an empty objects list", '{"objects":                []}'],
    ["a single object", pretty(objects[0])],
    ["a text shorter than a step", "[1,2]"],
    ["an empty text", ""],
  ])("reads %s as JSON.parse does", (_name, text) => {
    const expected = text === "" ? {} : JSON.parse(text);
    expect(run(documentSteps(text, STEP)).value).toStrictEqual(expected);
  });

  it.each([
    ["a comma after the last element", pretty(objects).replace(/\n\]$/, ",\n]")],
    ["two commas in a row", "[" + Array.from({ length: 20 }, (_, index) => index).join(",") + ",,1]"],
    ["nothing but blanks between two commas", "[1, 2, 3, 4, 5, 6, 7, 8," + " ".repeat(40) + ", 9]"],
    ["a list that is not closed", pretty(objects).slice(0, -1)],
    ["a list closed by a brace", pretty(objects).slice(0, -1) + "}"],
    ["text after the list", pretty(objects) + " x"],
    ["an element that is not JSON", pretty(objects).replace('"class": "A"', '"class": A')],
    ["a string that is not closed", '["' + "x".repeat(40)],
    ["a byte-order mark before the list", "\ufeff" + pretty(objects)],
    ["the objects form not closed", '{"objects": ' + JSON.stringify(objects)],
  ])("fails on %s with the parser's own message", (_name, text) => {
    let message = "";
    try {
      JSON.parse(text);
    } catch (failure) {
      message = (failure as Error).message;
    }
    expect(message).not.toBe("");
    expect(() => run(documentSteps(text, STEP))).toThrow(message);
  });

  it.each([
    ["a list", objects],
    ["the objects form", { objects }],
  ])("gives the page turns while it reads %s, and none for a text shorter than a step", (_name, document) => {
    const text = pretty(document);
    const { value, turns } = run(documentSteps(text, 200));
    expect(value).toStrictEqual(document);
    // The scan for the commas and the reading of the runs both come in steps of about 200 characters.
    expect(turns).toBeGreaterThan(text.length / 200);
    expect(turns).toBeLessThan((2 * text.length) / 200 + 2);
    expect(run(documentSteps(text, text.length + 1)).turns).toBe(0);
  });
});
