import { describe, expect, it } from "vitest";
import { buildRestRequest, formatSize, refusalOf, responseText, statusLine, type RestAnswer } from "./restConsole";

const BASE = "http://127.0.0.1:9";
const KEY = { Authorization: "Bearer k", "X-Weaviate-Api-Key": "k" };

function answer(partial: Partial<RestAnswer>): RestAnswer {
  return { status: 200, statusText: "OK", headers: [], body: "", bytes: 0, elapsedMs: 0, ...partial };
}

describe("the status line", () => {
  it.each([
    [answer({ bytes: 1229, elapsedMs: 35.4 }), "200 OK · 35 ms · 1.2 KB"],
    [answer({ status: 404, statusText: "Not Found", bytes: 57, elapsedMs: 2.6 }), "404 Not Found · 3 ms · 57 B"],
    [answer({ status: 204, statusText: "", bytes: 0, elapsedMs: 0 }), "204 · 0 ms · 0 B"],
    [answer({ bytes: 1023 }), "200 OK · 0 ms · 1023 B"],
    [answer({ bytes: 1024 }), "200 OK · 0 ms · 1.0 KB"],
    [answer({ bytes: 3 * 1024 * 1024 + 104858 }), "200 OK · 0 ms · 3.1 MB"],
  ])("%# reads %j", (given, expected) => {
    expect(statusLine(given)).toBe(expected);
  });

  it.each([
    [200, ""],
    [299, ""],
    [199, "Weaviate returned 199 X"],
    [300, "Weaviate returned 300 X"],
    [422, "Weaviate returned 422 X"],
  ])("a status %i is refused as %j", (status, expected) => {
    expect(refusalOf(answer({ status, statusText: "X" }))).toBe(expected);
  });

  it("sizes below a kilobyte are whole bytes", () => {
    expect([0, 1, 1023].map(formatSize)).toStrictEqual(["0 B", "1 B", "1023 B"]);
  });
});

describe("the response body", () => {
  it.each([
    ['{"a":[1,{"b":null}]}', '{\n  "a": [\n    1,\n    {\n      "b": null\n    }\n  ]\n}'],
    ["not json {", "not json {"],
    ["", ""],
    ["  42 ", "42"],
  ])("%j shows as %j", (body, shown) => {
    expect(responseText(body)).toBe(shown);
  });
});

describe("buildRestRequest", () => {
  it.each([
    ["GET", "/v1/meta", "ignored {", {}, { method: "GET", url: BASE + "/v1/meta", headers: {} }],
    ["HEAD", "/v1/objects/A/1", "", KEY, { method: "HEAD", url: BASE + "/v1/objects/A/1", headers: KEY }],
    ["DELETE", "/v1/objects/A/1", "{", KEY, { method: "DELETE", url: BASE + "/v1/objects/A/1", headers: KEY }],
    [
      "POST",
      "/v1/objects",
      '{\n  "class": "A",\n  "properties": { "t": "x y" }\n}',
      KEY,
      {
        method: "POST",
        url: BASE + "/v1/objects",
        headers: { "Content-Type": "application/json", ...KEY },
        body: '{"class":"A","properties":{"t":"x y"}}',
      },
    ],
    ["PUT", "/v1/x?y=1", " [] ", {}, { method: "PUT", url: BASE + "/v1/x?y=1", headers: { "Content-Type": "application/json" }, body: "[]" }],
    ["PATCH", "/v1/x", "null", {}, { method: "PATCH", url: BASE + "/v1/x", headers: { "Content-Type": "application/json" }, body: "null" }],
  ] as const)("%s %s with body %j", (method, path, body, auth, request) => {
    expect(buildRestRequest(method, path, body, BASE, auth)).toStrictEqual({ request });
  });

  // The message JSON.parse gives for the text, as the console shows it.
  const parserMessage = (text: string): string => {
    let message = "";
    try {
      JSON.parse(text);
    } catch (error) {
      message = (error as Error).message;
    }
    return message;
  };

  it.each([
    ["POST", "/v1/objects", '{"class": }', "Body is not valid JSON: " + parserMessage('{"class": }')],
    ["PATCH", "/v1/objects", "", "Body is not valid JSON: " + parserMessage("")],
    ["GET", "v1/meta", "{}", 'The path must begin with "/".'],
    ["POST", "", "{}", 'The path must begin with "/".'],
  ] as const)("refuses %s %j with body %j", (method, path, body, refusal) => {
    expect(buildRestRequest(method, path, body, BASE, {})).toStrictEqual({ refusal });
  });
});
