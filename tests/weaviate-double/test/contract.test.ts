// The interface other test suites rely on: command line, programmatic start, control API, CORS.

import { afterAll, describe, expect, it } from "vitest";
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { request as httpRequest } from "node:http";
import { fileURLToPath } from "node:url";
import { parseArgs } from "../src/cli.js";
import { startWeaviateDouble } from "../src/index.js";
import { SEED_CLASS_NAMES, call, classNames, gql, useDouble } from "./helpers.js";

const ROOT = fileURLToPath(new URL("../../..", import.meta.url));
const TSX = `${ROOT}node_modules/.bin/tsx`;
const MAIN = `${ROOT}tests/weaviate-double/src/main.ts`;

function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => resolve(port));
    });
  });
}

/** Stops every CLI process group a test left behind (a failed assertion skips the test's own stop). */
const live = new Set<() => void>();
afterAll(() => {
  for (const stop of live) stop();
});

/** Starting tsx takes long on a busy machine; these bounds only stop a hung child. */
const CLI_READY_MS = 60000;
const CLI_TEST_MS = 90000;

/** Runs the CLI until its first output line (or exit); the caller stops it. */
function startCli(args: string[]) {
  // A process group of its own: tsx runs the program in a child process, and a failed test must stop both.
  const child = spawn(TSX, [MAIN, ...args], { cwd: ROOT, stdio: ["ignore", "pipe", "pipe"], detached: true });
  const killGroup = () => {
    try {
      process.kill(-child.pid!, "SIGKILL");
    } catch {
      // already gone
    }
  };
  // Signals go to tsx itself, which hands them to the program and exits with the program's status.
  const signal = (name: NodeJS.Signals) => child.kill(name);
  let stdout = "";
  let stderr = "";
  child.stdout.on("data", (d) => (stdout += d));
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise<number | null>((resolve) => child.on("exit", (code) => resolve(code)));
  const ready = new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => {
      killGroup();
      reject(new Error(`no ready line; stderr: ${stderr}`));
    }, CLI_READY_MS);
    child.stdout.on("data", () => {
      if (stdout.includes("\n")) {
        clearTimeout(timer);
        resolve();
      }
    });
    exited.then(() => {
      clearTimeout(timer);
      resolve();
    });
  });
  live.add(killGroup);
  return { signal, ready, exited, out: () => stdout, err: () => stderr };
}

describe("command line", () => {
  it(
    "prints exactly one ready line, serves on 127.0.0.1 and stops on SIGTERM",
    async () => {
      const port = await freePort();
      const cli = startCli([`--port=${port}`, "--api-key=sekret"]);
      await cli.ready;
      expect(cli.out()).toBe(`weaviate-double listening on http://127.0.0.1:${port}\n`);
      const answer = await call({ port, url: "", close: async () => {} }, "GET", "/v1/schema", undefined, { Authorization: "Bearer sekret" });
      expect(answer.status).toBe(200);
      cli.signal("SIGTERM");
      expect(await cli.exited).toBe(0);
      expect(cli.out().split("\n").filter(Boolean)).toHaveLength(1);
    },
    CLI_TEST_MS,
  );

  it(
    "takes a seed file and can start with GraphQL off; stops on SIGINT",
    async () => {
      const port = await freePort();
      const seed = `${ROOT}tests/weaviate-double/test/fixtures/tiny-seed.json`;
      const cli = startCli([`--port=${port}`, `--seed=${seed}`, "--graphql=off"]);
      await cli.ready;
      const double = { port, url: "", close: async () => {} };
      const schema = await call(double, "GET", "/v1/schema");
      expect((schema.json as { classes: Array<{ class: string }> }).classes.map((c) => c.class)).toEqual(["Tiny"]);
      const q = await gql(double, "{ Get { Tiny { name } } }");
      expect(q.status).toBe(422);
      expect(q.json).toEqual({ error: [{ message: "graphql api is disabled" }] });
      cli.signal("SIGINT");
      expect(await cli.exited).toBe(0);
    },
    CLI_TEST_MS,
  );

  it(
    "reports the time and memory of a generated data set on stderr, the ready line still alone on stdout",
    async () => {
      const port = await freePort();
      const cli = startCli([`--port=${port}`, "--generate=classes:2,objects:10"]);
      await cli.ready;
      expect(cli.err()).toMatch(/^weaviate-double: generated 2 classes and 10 objects in \d+\.\d\d s; memory \d+ MiB\n$/);
      expect(cli.out()).toBe(`weaviate-double listening on http://127.0.0.1:${port}\n`);
      cli.signal("SIGTERM");
      expect(await cli.exited).toBe(0);
    },
    CLI_TEST_MS,
  );

  it(
    "exits non-zero with a message when it cannot start",
    async () => {
      const cli = startCli(["--seed=/nonexistent/seed.json"]);
      expect(await cli.exited).toBe(1);
      await cli.ready;
      expect(cli.err()).toMatch(/^weaviate-double: cannot read seed file \/nonexistent\/seed.json/);
      expect(cli.out()).toBe("");
    },
    CLI_TEST_MS,
  );

  it.each([
    [["--port=abc"], /--port needs a port number/],
    [["--port=70000"], /--port needs a port number/],
    [["--bogus=1"], /unknown option --bogus/],
    [["stray"], /unknown argument "stray"/],
    [["--graphql=maybe"], /--graphql takes on or off/],
    [["--profile=1.30"], /--profile takes 1.40, 1.39, 1.28, not "1.30"/],
    [["--grpc-web=yes"], /--grpc-web takes on or off/],
    [["--autoschema=1"], /--autoschema takes on or off/],
    [["--query-defaults-limit=0"], /--query-defaults-limit needs a whole number above 0/],
    [["--query-maximum-results=ten"], /--query-maximum-results needs a whole number above 0/],
    [["--rest-search=maybe"], /--rest-search takes on, near-text-only, off, absent/],
    [["--class-order=random"], /--class-order takes shuffled, stable/],
    [["--order-seed=-3"], /--order-seed needs a whole number/],
    [["--generate=classes:2"], /--generate needs both classes:N and objects:M/],
  ])("refuses the arguments %j", (args, message) => {
    expect(() => parseArgs(args)).toThrow(message);
  });

  it("reads the options, with the defaults the Makefile relies on", () => {
    expect(parseArgs([])).toEqual({ port: 8083, graphql: true });
    expect(parseArgs(["--port=0", "--seed=s.json", "--api-key=k", "--graphql=off"])).toEqual({ port: 0, seed: "s.json", apiKey: "k", graphql: false });
    expect(parseArgs(["--profile=1.28", "--rest-search=near-text-only", "--class-order=stable", "--order-seed=7"])).toEqual({
      port: 8083,
      graphql: true,
      profile: "1.28",
      restSearch: "near-text-only",
      classOrder: "stable",
      orderSeed: 7,
    });
    expect(parseArgs(["--generate=classes:10,objects:500", "--users=u.json"])).toEqual({
      port: 8083,
      graphql: true,
      generate: { classes: 10, objects: 500, properties: undefined },
      users: "u.json",
    });
    expect(
      parseArgs(["--profile=1.40", "--grpc-web=off", "--autoschema=off", "--query-defaults-limit=25", "--query-maximum-results=10000"]),
    ).toEqual({ port: 8083, graphql: true, profile: "1.40", grpcWeb: false, autoSchema: false, queryDefaultsLimit: 25, queryMaximumResults: 10000 });
    expect(parseArgs(["--help"])).toBeNull();
  });
});

describe("programmatic start", () => {
  it("starts on a free port with the default seed and closes, also with a keep-alive client connected", async () => {
    const double = await startWeaviateDouble({ port: 0 });
    expect(double.url).toBe(`http://127.0.0.1:${double.port}`);
    const res = await fetch(`${double.url}/v1/schema`);
    const classes = ((await res.json()) as { classes: Array<{ class: string }> }).classes.map((c) => c.class);
    expect(classes.sort()).toEqual(SEED_CLASS_NAMES["1.39"]);
    await double.close();
    await expect(fetch(`${double.url}/v1/schema`)).rejects.toThrow();
  });

  it("accepts a seed document and an api key", async () => {
    const double = await startWeaviateDouble({
      port: 0,
      apiKey: "k1",
      seed: { classes: [{ class: "thing", properties: [{ name: "Label", dataType: ["text"] }] }], objects: [{ class: "Thing", properties: { label: "x" } }] },
    });
    try {
      const denied = await call(double, "GET", "/v1/objects?class=Thing");
      expect(denied.status).toBe(401);
      const ok = await call(double, "GET", "/v1/objects?class=Thing", undefined, { Authorization: "Bearer k1" });
      expect((ok.json as { objects: Array<{ properties: unknown }> }).objects.map((o) => o.properties)).toEqual([{ label: "x" }]);
    } finally {
      await double.close();
    }
  });

  it("refuses a seed that a real server would refuse, naming the entry", async () => {
    await expect(startWeaviateDouble({ port: 0, seed: { classes: [{ class: "A-b" }] } })).rejects.toThrow("seed class #0: 'A-b' is not a valid class name");
    await expect(
      startWeaviateDouble({ port: 0, seed: { classes: [{ class: "A", properties: [{ name: "n", dataType: ["int"] }] }], objects: [{ class: "A", properties: { n: "x" } }] } }),
    ).rejects.toThrow("seed object #0: invalid integer property 'n' on class 'A': requires an integer, the given value is 'x'");
  });

  it("reports a port in use", async () => {
    const first = await startWeaviateDouble({ port: 0 });
    try {
      await expect(startWeaviateDouble({ port: first.port })).rejects.toThrow(/EADDRINUSE/);
    } finally {
      await first.close();
    }
  });
});

describe("control API", () => {
  const double = useDouble();

  it("answers the next matching request with a scripted status, reason and body, then behaves normally", async () => {
    await call(double(), "POST", "/__double/faults", { path: "/v1/schema", status: 503, reason: "Tea Break", body: "not json{", times: 2 });
    for (let i = 0; i < 2; i++) {
      const a = await call(double(), "GET", "/v1/schema");
      expect([a.status, a.reason, a.text]).toEqual([503, "Tea Break", "not json{"]);
      expect(a.headers["access-control-allow-origin"]).toBe("*");
    }
    expect((await call(double(), "GET", "/v1/schema")).status).toBe(200);
  });

  it("sends the scripted headers with the answer, Retry-After readable by a page", async () => {
    await call(double(), "POST", "/__double/faults", { path: "/v1/batch/objects", status: 429, reason: "Too Many Requests", headers: { "Retry-After": "2", "X-Extra": "a b" } });
    const a = await call(double(), "POST", "/v1/batch/objects", { objects: [] });
    expect([a.status, a.headers["retry-after"], a.headers["x-extra"]]).toEqual([429, "2", "a b"]);
    expect(a.headers["access-control-expose-headers"]).toBe("Retry-After");
    const normal = await call(double(), "GET", "/v1/meta");
    expect([normal.headers["retry-after"], normal.headers["access-control-expose-headers"]]).toEqual([undefined, "Retry-After"]);
  });

  it("matches by method and path prefix, leaves preflights alone, and can be cleared", async () => {
    await call(double(), "POST", "/__double/faults", { method: "POST", path: "/v1/objects", status: 500 });
    expect((await call(double(), "GET", "/v1/objects?class=Article")).status).toBe(200);
    expect((await call(double(), "OPTIONS", "/v1/objects")).status).toBe(200);
    expect((await call(double(), "POST", "/v1/objects/validate", {})).status).toBe(500);
    await call(double(), "POST", "/__double/faults", { path: "/v1/", status: 500 });
    await call(double(), "DELETE", "/__double/faults");
    expect((await call(double(), "GET", "/v1/meta")).status).toBe(200);
  });

  it("delays, then answers normally", async () => {
    await call(double(), "POST", "/__double/faults", { path: "/v1/meta", delayMs: 300 });
    const started = process.hrtime.bigint();
    const a = await call(double(), "GET", "/v1/meta");
    expect(a.status).toBe(200);
    // Only a lower bound: the delay must have happened at all.
    expect(Number(process.hrtime.bigint() - started) / 1e6).toBeGreaterThanOrEqual(250);
  });

  it("drops the connection before or after the head", async () => {
    await call(double(), "POST", "/__double/faults", { path: "/v1/schema", drop: "before-head" });
    await expect(call(double(), "GET", "/v1/schema")).rejects.toThrow(/socket hang up|ECONNRESET/);
    await call(double(), "POST", "/__double/faults", { path: "/v1/schema", drop: "after-head", status: 200 });
    const head = await new Promise<{ status: number; error: string }>((resolve) => {
      const req = httpRequest({ host: "127.0.0.1", port: double().port, path: "/v1/schema", agent: false }, (res) => {
        res.on("data", () => {});
        res.on("error", (e) => resolve({ status: res.statusCode ?? 0, error: e.message }));
        res.on("aborted", () => resolve({ status: res.statusCode ?? 0, error: "aborted" }));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, error: "" }));
      });
      req.on("error", (e) => resolve({ status: 0, error: e.message }));
      req.end();
    });
    expect(head.status).toBe(200);
    expect(head.error).not.toBe("");
  });

  it("carries a truncated request out and breaks its answer off after the given bytes", async () => {
    await call(double(), "POST", "/__double/faults", { method: "POST", path: "/v1/objects", truncateAfter: 10 });
    const cut = await new Promise<{ status: number; received: string; error: string }>((resolve) => {
      const req = httpRequest(
        { host: "127.0.0.1", port: double().port, path: "/v1/objects", method: "POST", agent: false, headers: { "content-type": "application/json" } },
        (res) => {
          let received = "";
          res.on("data", (chunk: Buffer) => (received += chunk.toString("utf8")));
          res.on("error", (e) => resolve({ status: res.statusCode ?? 0, received, error: e.message }));
          res.on("aborted", () => resolve({ status: res.statusCode ?? 0, received, error: "aborted" }));
          res.on("end", () => resolve({ status: res.statusCode ?? 0, received, error: "" }));
        },
      );
      req.on("error", (e) => resolve({ status: 0, received: "", error: e.message }));
      req.end(JSON.stringify({ class: "Note", id: "00000000-0000-4000-8000-00000000cafe", properties: { text: "stored all the same" } }));
    });
    expect(cut.status).toBe(200);
    expect(cut.received).toHaveLength(10);
    expect(cut.error).not.toBe("");
    const stored = await call(double(), "GET", "/v1/objects/Note/00000000-0000-4000-8000-00000000cafe");
    expect([stored.status, (stored.json as { properties: { text: string } }).properties.text]).toEqual([200, "stored all the same"]);
  });

  it("sends a body of the requested size, valid JSON when no text is given", async () => {
    await call(double(), "POST", "/__double/faults", { path: "/v1/objects", bodySize: 100000 });
    const a = await call(double(), "GET", "/v1/objects");
    expect(a.status).toBe(200);
    expect(Buffer.byteLength(a.text)).toBe(100000);
    expect(Object.keys(a.json as object)).toEqual(["padding"]);
    await call(double(), "POST", "/__double/faults", { path: "/v1/objects", bodySize: 10, body: "abc", contentType: "text/plain" });
    const b = await call(double(), "GET", "/v1/objects");
    expect([b.text, b.headers["content-type"]]).toEqual(["abcabcabca", "text/plain"]);
  });

  it.each<[object, string]>([
    [{}, '"path" must be a string starting with "/"'],
    [{ path: "/v1", times: 0 }, '"times" must be an integer from 1 to 1000000'],
    [{ path: "/v1", drop: "sideways" }, '"drop" must be "before-head" or "after-head"'],
    [{ path: "/v1", reason: "a\r\nX-Evil: 1" }, '"reason" must not contain line breaks'],
    [{ path: "/v1", colour: "red" }, 'unknown member "colour"'],
    [{ path: "/v1", status: 101 }, '"status" must be an integer from 200 to 999'],
    [{ path: "/v1", reason: "Tée" }, '"reason" must be printable ASCII'],
    [{ path: "/v1", truncateAfter: -1 }, '"truncateAfter" must be an integer from 0 to 268435456'],
    [{ path: "/v1", truncateAfter: 5, status: 500 }, '"truncateAfter" cuts the real answer; it goes with none of "status", "body", "bodySize" and "drop"'],
    ...[["x"], { "Bad Name": "1" }, { "Retry-After": 2 }, { "X-Evil": "1\r\nSet-Cookie: a=b" }].map((headers): [object, string] => [
      { path: "/v1", headers },
      '"headers" must be an object of header names to printable single-line texts',
    ]),
  ])("refuses the fault %j", async (fault, message) => {
    const a = await call(double(), "POST", "/__double/faults", fault);
    expect([a.status, a.json]).toEqual([400, { error: message }]);
  });

  it("logs API requests (not control ones) with lower-case headers and the body; clears on demand", async () => {
    await call(double(), "POST", "/v1/objects", { class: "Note", properties: { text: "hi" } }, { "X-Custom": "1" });
    await call(double(), "GET", "/v1/schema?x=1");
    const log = (await call(double(), "GET", "/__double/requests")).json as Array<{ method: string; path: string; headers: Record<string, string>; body: string | null }>;
    expect(log.map((r) => [r.method, r.path, r.body])).toEqual([
      ["POST", "/v1/objects", '{"class":"Note","properties":{"text":"hi"}}'],
      ["GET", "/v1/schema?x=1", null],
    ]);
    expect(log[0].headers["x-custom"]).toBe("1");
    expect(log[0].headers["content-type"]).toBe("application/json");
    await call(double(), "DELETE", "/__double/requests");
    expect((await call(double(), "GET", "/__double/requests")).json).toEqual([]);
  });

  it("reset restores the seed and clears faults and the log", async () => {
    await call(double(), "POST", "/v1/schema", { class: "Extra" });
    await call(double(), "DELETE", "/v1/schema/Article");
    await call(double(), "POST", "/__double/faults", { path: "/v1/meta", status: 500 });
    await call(double(), "POST", "/__double/graphql", { enabled: false });
    await call(double(), "POST", "/__double/reset");
    expect(classNames(await call(double(), "GET", "/v1/schema"))).toEqual(SEED_CLASS_NAMES["1.39"]);
    expect((await call(double(), "GET", "/v1/meta")).status).toBe(200);
    expect((await gql(double(), "{ Get { Note { text } } }")).status).toBe(200);
    expect(((await call(double(), "GET", "/__double/requests")).json as unknown[]).length).toBe(3);
  });

  it("switches GraphQL off and on at run time", async () => {
    expect((await call(double(), "POST", "/__double/graphql", { enabled: false })).json).toEqual({ enabled: false });
    const off = await gql(double(), "{ Get { Note { text } } }");
    expect([off.status, off.json]).toEqual([422, { error: [{ message: "graphql api is disabled" }] }]);
    await call(double(), "POST", "/__double/graphql", { enabled: true });
    expect((await gql(double(), "{ Get { Note { text } } }")).status).toBe(200);
    expect((await call(double(), "POST", "/__double/graphql", { enabled: "yes" })).status).toBe(400);
  });

  it("answers with CORS headers, preflight included", async () => {
    const pre = await call(double(), "OPTIONS", "/__double/faults", undefined, { Origin: "korvane://localhost", "Access-Control-Request-Method": "POST" });
    expect(pre.status).toBe(200);
    expect(pre.headers["access-control-allow-origin"]).toBe("*");
    expect((await call(double(), "GET", "/__double/requests")).headers["access-control-allow-origin"]).toBe("*");
  });
});

describe("CORS as Weaviate sends it", () => {
  const double = useDouble({ apiKey: "k" });

  it("answers any OPTIONS with 200, an empty body and the three allow headers, without authentication", async () => {
    const a = await call(double(), "OPTIONS", "/v1/does/not/exist", undefined, {
      Origin: "korvane://localhost",
      "Access-Control-Request-Method": "PATCH",
      "Access-Control-Request-Headers": "content-type,authorization,x-weaviate-api-key",
    });
    expect([a.status, a.text, a.headers["content-type"], a.headers["vary"]]).toEqual([200, "", undefined, undefined]);
    expect(a.headers["access-control-allow-origin"]).toBe("*");
    expect(a.headers["access-control-allow-methods"]).toBe("*");
    const allowed = String(a.headers["access-control-allow-headers"]).toLowerCase().split(", ");
    for (const h of ["content-type", "authorization", "x-weaviate-api-key", "x-weaviate-cluster-url"]) expect(allowed).toContain(h);
    expect(a.headers["access-control-max-age"]).toBeUndefined();
    expect(a.headers["access-control-allow-credentials"]).toBeUndefined();
  });

  it.each([
    ["GET", "/v1/schema", 401],
    ["GET", "/v1/nothing", 404],
    ["PUT", "/v1/graphql", 405],
  ])("puts the headers and Vary: Origin on %s %s (%i) too", async (method, path, status) => {
    const a = await call(double(), method, path, undefined, { Origin: "http://example.test" });
    expect(a.status).toBe(status);
    expect(a.headers["access-control-allow-origin"]).toBe("*");
    expect(a.headers["vary"]).toBe("Origin");
  });

  it("leaves the readiness and liveness probes and the root redirect without CORS headers or auth", async () => {
    for (const path of ["/v1/.well-known/ready", "/v1/.well-known/live"]) {
      const a = await call(double(), "GET", path);
      expect([a.status, a.text, a.headers["access-control-allow-origin"]]).toEqual([200, "", undefined]);
    }
    const root = await call(double(), "GET", "/");
    expect([root.status, root.headers.location, root.headers["access-control-allow-origin"]]).toEqual([301, "/v1", undefined]);
  });
});
