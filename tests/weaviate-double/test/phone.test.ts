// Phone numbers are parsed, formatted and validated when written, as Weaviate stores them; a national
// number without a default country fails its own object only.

import { describe, expect, it } from "vitest";
import { call, useDouble } from "./helpers.js";

const double = useDouble({ seed: { classes: [{ class: "Contact", vectorizer: "none", properties: [{ name: "phone", dataType: ["phoneNumber"] }] }] } });

describe("phone numbers", () => {
  it.each([
    [
      "a national number with its country",
      { input: "020 555 0100", defaultCountry: "nl" },
      { countryCode: 31, defaultCountry: "NL", input: "020 555 0100", internationalFormatted: "+31 20 555 0100", national: 205550100, nationalFormatted: "020 555 0100", valid: true },
    ],
    [
      "an international number",
      { input: "+49 30 1234567" },
      { countryCode: 49, input: "+49 30 1234567", internationalFormatted: "+49 30 1234567", national: 301234567, nationalFormatted: "030 1234567", valid: true },
    ],
    ["a number that parses but is not valid", { input: "123", defaultCountry: "US" }, expect.objectContaining({ countryCode: 1, national: 123, valid: false })],
  ])("stores %s", async (_name, phone, stored) => {
    const a = await call(double(), "POST", "/v1/objects", { class: "Contact", properties: { phone } });
    expect(a.status, a.text).toBe(200);
    const { id } = a.json as { id: string };
    expect(((await call(double(), "GET", `/v1/objects/Contact/${id}`)).json as { properties: unknown }).properties).toEqual({ phone: stored });
  });

  it("fails only the objects of a batch whose national number has no country", async () => {
    const objects = [{ input: "020 555 0100" }, { input: "+31 20 555 0100" }].map((phone) => ({ class: "Contact", properties: { phone } }));
    const results = ((await call(double(), "POST", "/v1/batch/objects", { objects })).json as Array<{ result: Record<string, unknown> }>).map((r) => r.result);
    expect(results).toEqual([
      { errors: { error: [{ message: expect.stringMatching(/^invalid phoneNumber .*phone.*: invalid country code$/) }] }, status: "FAILED" },
      { status: "SUCCESS" },
    ]);
  });
});
