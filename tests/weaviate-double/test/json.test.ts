// The Go-compatible JSON layer: decoder errors, number literals, typed binding and the encoder.

import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { GoNumber, decodeJson, toPlain } from "../src/json/decode.js";
import { bind } from "../src/json/bind.js";
import { F32, formatF32, goJsonBody, ordered } from "../src/json/encode.js";
import { ClassModel, ObjectModel } from "../src/json/models.js";

describe("decodeJson", () => {
  it.each([
    ["hello", "invalid character 'h' looking for beginning of value"],
    ["{", "unexpected EOF"],
    ['{"a":1', "unexpected EOF"],
    ['"abc', "unexpected EOF"],
    ["{a:1}", "invalid character 'a' looking for beginning of object key string"],
    ['{"a" 1}', "invalid character '1' after object key"],
    ['{"a":1 "b":2}', "invalid character '\"' after object key:value pair"],
    ['{"a":1,}', "invalid character '}' looking for beginning of object key string"],
    ["[1 2]", "invalid character '2' after array element"],
    ["[1,]", "invalid character ']' looking for beginning of value"],
    ['"a\nb"', "invalid character '\\n' in string literal"],
    ['"\\q"', "invalid character 'q' in string escape code"],
    ['"\\u12g4"', "invalid character 'g' in \\u hexadecimal character escape"],
    ["-x", "invalid character 'x' in numeric literal"],
    ["1.x", "invalid character 'x' after decimal point in numeric literal"],
    ["1ex", "invalid character 'x' in exponent of numeric literal"],
    ["tru!", "invalid character '!' in literal true (expecting 'e')"],
    ["nul", "unexpected EOF"],
    ["'x'", "invalid character '\\'' looking for beginning of value"],
    ["\x01", "invalid character '\\x01' looking for beginning of value"],
  ])("refuses %j like Go: %s", (text, message) => {
    expect(decodeJson(text)).toEqual({ ok: false, eof: false, message });
  });

  it("reports whitespace-only input as EOF and ignores text after the first value", () => {
    expect(decodeJson(" \n\t")).toEqual({ ok: false, eof: true });
    const r = decodeJson('{"a":1} trailing garbage');
    expect(r.ok && toPlain(r.value)).toEqual({ a: 1 });
  });

  it("keeps number literals exact, decodes escapes and surrogates, replaces lone surrogates", () => {
    const r = decodeJson('{"n":5.0,"big":12345678901234567890,"s":"\\u00e9\\ud83d\\ude00\\ud800x"}');
    if (!r.ok) throw new Error("decode failed");
    const v = r.value as Record<string, any>;
    expect(v.n).toEqual(new GoNumber("5.0"));
    expect(v.n.toInt()).toBeUndefined();
    expect(v.big.toInt()).toBeUndefined();
    expect(new GoNumber("-42").toInt()).toBe(-42);
    expect(v.s).toBe("é😀\ufffdx");
  });

  it("does not let a __proto__ key reach the prototype", () => {
    const r = decodeJson('{"__proto__":{"polluted":true}}');
    if (!r.ok) throw new Error("decode failed");
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.keys(toPlain(r.value) as object)).toEqual(["__proto__"]);
  });

  it("survives deep nesting without exhausting the stack and stops at Go's depth limit", () => {
    const deep = "[".repeat(10000) + "]".repeat(10000);
    expect(decodeJson(deep).ok).toBe(true);
    expect(decodeJson("[".repeat(10001) + "]".repeat(10001))).toEqual({ ok: false, eof: false, message: "exceeded max depth" });
  });

  it("agrees with JSON.parse on every valid document", () => {
    fc.assert(
      fc.property(fc.jsonValue(), (value) => {
        const text = JSON.stringify(value);
        const r = decodeJson(text);
        expect(r.ok).toBe(true);
        if (r.ok) expect(JSON.stringify(toPlain(r.value))).toBe(JSON.stringify(JSON.parse(text)));
      }),
      { numRuns: 300 },
    );
  });
});

describe("bind", () => {
  const decoded = (text: string) => {
    const r = decodeJson(text);
    if (!r.ok) throw new Error("decode failed");
    return r.value;
  };

  it.each([
    ['{"class":5}', ObjectModel, "json: cannot unmarshal number into Go struct field Object.class of type string"],
    ['{"id":true}', ObjectModel, "json: cannot unmarshal bool into Go struct field Object.id of type strfmt.UUID"],
    ['{"vector":[1,"a"]}', ObjectModel, "json: cannot unmarshal string into Go struct field Object.vector of type float32"],
    ['{"vector":{}}', ObjectModel, "json: cannot unmarshal object into Go struct field Object.vector of type models.C11yVector"],
    ['{"properties":[{"dataType":[5]}]}', ClassModel, "json: cannot unmarshal number into Go struct field Property.properties.dataType of type string"],
    ['{"properties":[5]}', ClassModel, "json: cannot unmarshal number into Go struct field Class.properties of type models.Property"],
    ['{"invertedIndexConfig":{"cleanupIntervalSeconds":1.5}}', ClassModel, "json: cannot unmarshal number 1.5 into Go struct field InvertedIndexConfig.invertedIndexConfig.cleanupIntervalSeconds of type int64"],
    ["[]", ClassModel, "json: cannot unmarshal array into Go value of type models.Class"],
  ])("reports %s like Go", (text, model, message) => {
    expect(bind(decoded(text), model)).toEqual({ ok: false, message });
  });

  it("matches field names case-insensitively, drops unknown fields and null fields", () => {
    const r = bind(decoded('{"CLASS":"a","Unknown":1,"description":null,"properties":[{"Name":"x","dataType":["text"]}]}'), ClassModel);
    expect(r).toEqual({ ok: true, value: { class: "a", properties: [{ name: "x", dataType: ["text"] }] } });
  });
});

describe("encoder", () => {
  it("sorts keys, keeps marked objects in order, ends with a newline and does not escape HTML", () => {
    expect(goJsonBody({ b: 1, a: { d: 2, c: [3, { f: null, e: "<&>" }] }, u: undefined })).toBe('{"a":{"c":[3,{"e":"<&>","f":null}],"d":2},"b":1}\n');
    expect(goJsonBody(ordered({ z: 1, a: 2 }))).toBe('{"z":1,"a":2}\n');
  });

  it("escapes control characters and line separators like Go", () => {
    expect(goJsonBody("a\u0001\b\n\u2028\ud800")).toBe('"a\\u0001\\b\\n\\u2028\ufffd"\n');
  });

  it.each([
    [0.1, "0.1"],
    [0.17246461, "0.17246461"],
    [1, "1"],
    [1e-7, "1e-7"],
    [123456789, "123456790"],
    [1e22, "1e+22"],
  ])("writes the float32 %d as %s", (value, text) => {
    expect(formatF32(value)).toBe(text);
    expect(goJsonBody([new F32(value)])).toBe(`[${text}]\n`);
  });

  it("writes float32 values that read back as the same float32", () => {
    fc.assert(
      fc.property(fc.float({ noNaN: true, noDefaultInfinity: true }), (x) => {
        expect(Math.fround(Number(formatF32(x)))).toBe(Math.fround(x));
      }),
    );
  });
});
