// DELETE /v1/batch/objects: a filter's matches of one class or tenant, counted on a dry run and deleted
// otherwise, with the answer's members as Weaviate gives them.

import { describe, expect, it } from "vitest";
import { call, useDouble } from "./helpers.js";

const double = useDouble();
const PRIORITY_2 = { operator: "Equal", path: ["priority"], valueInt: 2 };
const notes = async () => ((await call(double(), "GET", "/v1/objects?class=Note&limit=50")).json as { objects: unknown[] }).objects.length;

describe("batch delete", () => {
  it("lists the matches of a dry run and deletes nothing", async () => {
    const before = await notes();
    const a = await call(double(), "DELETE", "/v1/batch/objects", { match: { class: "Note", where: PRIORITY_2 }, dryRun: true, output: "verbose" });
    expect(a.status).toBe(200);
    const body = a.json as { results: { objects: Array<{ id: string; status: string }> } };
    expect(body).toMatchObject({
      dryRun: true,
      match: { class: "Note", where: { ...PRIORITY_2, operands: null } },
      output: "verbose",
      results: { failed: 0, limit: 10000, matches: 2, successful: 0 },
    });
    expect(body.results.objects.map((o) => o.status)).toEqual(["DRYRUN", "DRYRUN"]);
    expect(await notes()).toBe(before);
  });

  it("deletes the matches, and answers minimal output without the objects", async () => {
    const before = await notes();
    const a = await call(double(), "DELETE", "/v1/batch/objects", { match: { class: "note", where: PRIORITY_2 } });
    expect(a.json).toMatchObject({ dryRun: false, output: "minimal", results: { matches: 2, objects: null, successful: 2 } });
    expect(await notes()).toBe(before - 2);
  });

  it("deletes in the tenant named by the query only", async () => {
    const where = { operator: "Like", path: ["subject"], valueText: "*" };
    const a = await call(double(), "DELETE", "/v1/batch/objects?tenant=acme", { match: { class: "Ticket", where } });
    expect(a.json).toMatchObject({ results: { matches: 3, successful: 3 } });
    const globex = (await call(double(), "GET", "/v1/objects?class=Ticket&tenant=globex")).json as { objects: unknown[] };
    expect(globex.objects.length).toBeGreaterThan(0);
  });

  it.each([
    ["no filter", { match: { class: "Note" } }, 422, { error: [{ message: "validate: empty match.where clause" }] }],
    ["an unknown operator", { match: { class: "Note", where: { operator: "Is" } } }, 422, { code: 422, message: expect.stringMatching(/^match\.where\.operator in body should be one of \[And Or /) }],
    [
      "a filter of stopwords only",
      { match: { class: "Note", where: { operator: "Equal", path: ["text"], valueText: "the" } } },
      422,
      { error: [{ message: "invalid search term, only stopwords provided. Stopwords can be configured in class.invertedIndexConfig.stopwords" }] },
    ],
  ])("refuses %s", async (_name, body, status, answer) => {
    const a = await call(double(), "DELETE", "/v1/batch/objects", body);
    expect([a.status, a.json]).toEqual([status, answer]);
  });
});
