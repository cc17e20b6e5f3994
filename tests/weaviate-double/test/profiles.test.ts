// What differs between the server generations the double imitates: the version it reports, which REST
// Search routes exist and answer, and the order GET /v1/schema lists classes in.

import { describe, expect, it } from "vitest";
import { startWeaviateDouble, type WeaviateDoubleOptions } from "../src/index.js";
import { SEED, SEED_CLASS_NAMES, call, classNames, useDouble, type Answer } from "./helpers.js";

const OFF = "rest search api is experimental and not enabled; set EXPERIMENTAL_REST_SEARCH_ENABLED=true to enable";
const errorList = (message: string) => ({ error: [{ message }] });
const missingRoute = (path: string) => ({ code: 404, message: `path ${path} was not found` });

// One request per REST Search route, each of which succeeds on a server that serves it.
const ROUTES: Array<[string, string, unknown]> = [
  ["near-text", "/v1/search/Article/near-text", { query: ["robots"] }],
  ["bm25", "/v1/search/Article/bm25", { query: "robots" }],
  ["hybrid", "/v1/search/Article/hybrid", { query: "robots" }],
  ["near-object", "/v1/search/Article/near-object", { id: SEED.robotsArticle }],
  ["aggregate", "/v1/aggregate/Article", {}],
];

type Expected = "served" | { status: number; body: unknown };

/** What each mode answers per route: served, the switched-off 422, or the 404 of a route the server lacks. */
function expectedFor(mode: string, route: string, path: string): Expected {
  if (mode === "off") return { status: 422, body: errorList(OFF) };
  if (mode === "absent") return { status: 404, body: missingRoute(path) };
  if (mode === "near-text-only" && route !== "near-text") {
    // The search routes share a catch-all in their own error shape; the count route is simply not there.
    return { status: 404, body: route === "aggregate" ? missingRoute(path) : errorList(`path ${path} was not found`) };
  }
  return "served";
}

function check(a: Answer, expected: Expected, label: string): void {
  if (expected === "served") expect([label, a.status], a.text).toEqual([label, 200]);
  else expect([label, a.status, a.json]).toEqual([label, expected.status, expected.body]);
}

async function withDouble(options: WeaviateDoubleOptions, run: (d: Awaited<ReturnType<typeof startWeaviateDouble>>) => Promise<void>) {
  const d = await startWeaviateDouble({ port: 0, ...options });
  try {
    await run(d);
  } finally {
    await d.close();
  }
}

describe("profiles", () => {
  it.each([
    [{}, "1.39.9"],
    [{ profile: "1.39" as const }, "1.39.9"],
    [{ profile: "1.28" as const }, "1.28.4"],
  ])("%j reports version %s in /v1/meta and /v1/nodes", async (options, version) => {
    await withDouble(options, async (d) => {
      expect(((await call(d, "GET", "/v1/meta")).json as { version: string }).version).toBe(version);
      expect(((await call(d, "GET", "/v1/nodes")).json as { nodes: Array<{ version: string }> }).nodes[0].version).toBe(version);
    });
  });

  it.each([
    ["1.39", SEED_CLASS_NAMES["1.39"]],
    ["1.28", SEED_CLASS_NAMES["1.28"]],
  ] as const)("profile %s starts from its own default seed", async (profile, names) => {
    await withDouble({ profile }, async (d) => expect(classNames(await call(d, "GET", "/v1/schema"))).toEqual(names));
  });
});

describe("REST Search availability", () => {
  const cases: Array<[string, WeaviateDoubleOptions]> = [
    ["off", {}],
    ["off", { profile: "1.40" }],
    ["on", { restSearch: "on" }],
    ["on", { profile: "1.40", restSearch: "on" }],
    ["near-text-only", { restSearch: "near-text-only" }],
    ["off", { restSearch: "off" }],
    ["absent", { restSearch: "absent" }],
    ["absent", { profile: "1.28" }],
  ];
  it.each(cases)("answers every route as a server in mode %s (%j)", async (mode, options) => {
    await withDouble(options, async (d) => {
      for (const [route, path, body] of ROUTES) check(await call(d, "POST", path, body), expectedFor(mode, route, path), route);
      // No server of these generations has a near-vector route, whatever the mode.
      const nearVector = "/v1/search/Note/near-vector";
      const missing = mode === "absent" ? missingRoute(nearVector) : errorList(`path ${nearVector} was not found`);
      check(await call(d, "POST", nearVector, { vector: [0.9, 0.1, 0] }), { status: 404, body: missing }, "near-vector");
    });
  });

  it("refuses reserved fields before the switch, and the switch before an unknown collection", async () => {
    await withDouble({ restSearch: "off" }, async (d) => {
      expect((await call(d, "POST", "/v1/search/Article/bm25", { query: "x", rerank: {} })).json).toEqual(errorList("rerank is not yet supported"));
      expect((await call(d, "POST", "/v1/search/Nope/bm25", { query: "x" })).json).toEqual(errorList(OFF));
    });
  });

  describe("switched at run time", () => {
    const double = useDouble();
    it("takes each mode from the control API, reports it, and a reset restores the start mode", async () => {
      for (const mode of ["off", "near-text-only", "absent", "on"]) {
        expect((await call(double(), "POST", "/__double/rest-search", { mode })).json).toEqual({ mode });
        expect((await call(double(), "GET", "/__double/rest-search")).json).toEqual({ mode });
        for (const [route, path, body] of ROUTES) check(await call(double(), "POST", path, body), expectedFor(mode, route, path), `${mode} ${route}`);
      }
      await call(double(), "POST", "/__double/reset");
      expect((await call(double(), "GET", "/__double/rest-search")).json).toEqual({ mode: "off" });
    });

    it("refuses an unknown mode", async () => {
      const a = await call(double(), "POST", "/__double/rest-search", { mode: "sometimes" });
      expect([a.status, a.json]).toEqual([400, { error: 'the body must be {"mode": "on"|"near-text-only"|"off"|"absent"}' }]);
    });
  });
});

describe("class order", () => {
  const orders = async (d: Awaited<ReturnType<typeof startWeaviateDouble>>, n: number) => {
    const out: string[] = [];
    for (let i = 0; i < n; i++) out.push(((await call(d, "GET", "/v1/schema")).json as { classes: Array<{ class: string }> }).classes.map((c) => c.class).join(","));
    return out;
  };

  it("changes between calls on 1.39, and the same order seed replays the same orders", async () => {
    let first: string[] = [];
    await withDouble({ orderSeed: 42 }, async (d) => {
      first = await orders(d, 6);
    });
    expect(new Set(first).size).toBeGreaterThan(1);
    await withDouble({ orderSeed: 42 }, async (d) => expect(await orders(d, 6)).toEqual(first));
    await withDouble({ orderSeed: 43 }, async (d) => expect(await orders(d, 6)).not.toEqual(first));
  });

  it("a reset replays the sequence from its start", async () => {
    await withDouble({ orderSeed: 5 }, async (d) => {
      const before = await orders(d, 3);
      await call(d, "POST", "/__double/reset");
      expect(await orders(d, 3)).toEqual(before);
    });
  });

  it.each([
    [{ classOrder: "stable" as const }, ["Article", "Author", "Note", "Product", "Draft", "Ticket", "Story", "Recipe"]],
    [{ profile: "1.28" as const }, ["Article", "Author", "Note", "Product", "Draft", "Ticket"]],
  ])("keeps creation order with %j", async (options, names) => {
    await withDouble(options, async (d) => {
      await call(d, "POST", "/v1/schema", { class: "Zebra" });
      expect(await orders(d, 3)).toEqual(Array(3).fill([...names, "Zebra"].join(",")));
    });
  });
});
