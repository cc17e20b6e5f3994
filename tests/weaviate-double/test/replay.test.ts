// The recorded exchanges of real Weaviate servers are the double's contract: each file is replayed in
// order against a fresh double started with that server's settings, and every answer is compared with
// the recorded one (test/replay/compare.ts). Differences that remain are listed with their reason in
// replay.differences.txt; an unlisted difference fails, and so does a listed one that no longer differs.
//
//   REPLAY_SHOW=1 (or a piece of a name)   print each current difference with the members that differ
//   REPLAY_UPDATE=1                        rewrite the list: drop what now agrees, add what newly differs
//   REPLAY_UPDATE="reason"                 as above, with this reason on the added lines

import { readFileSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { fileURLToPath } from "node:url";
import { afterAll, describe, expect, it } from "vitest";
import { parseArgs } from "../src/cli.js";
import { WeaviateDouble, startWeaviateDouble } from "../src/index.js";
import { Difference, Exchange, compareAnswer } from "./replay/compare.js";

const fixture = (name: string) => fileURLToPath(new URL(`./fixtures/${name}`, import.meta.url));
const LIST_PATH = fileURLToPath(new URL("./replay.differences.txt", import.meta.url));

// The settings each recording's server ran with, as the double's flags (the servers started empty).
const COMMON = [`--seed=${fixture("empty-seed.json")}`, "--query-defaults-limit=25", "--query-maximum-results=10000", "--autoschema=on"];
const RECORDINGS: Array<[string, string[]]> = [
  ["1.39-open", ["--profile=1.39", "--rest-search=on", "--grpc-web=on"]],
  ["1.39-nographql", ["--profile=1.39", "--graphql=off", "--rest-search=off", "--grpc-web=on"]],
  ["1.39-rbac", ["--profile=1.39", "--rest-search=on", "--grpc-web=on", "--api-key=admin-key", `--users=${fixture("replay-users.json")}`]],
  ["1.40-open", ["--profile=1.40", "--rest-search=on", "--grpc-web=on"]],
];

const show = process.env.REPLAY_SHOW;
const update = process.env.REPLAY_UPDATE;

interface Listed {
  name: string;
  reason: string;
}

/** The list file: "<recording> <index> <exchange name> | <reason>" per line; "#" starts a comment. */
function readList(): { header: string[]; entries: Map<string, Listed> } {
  const header: string[] = [];
  const entries = new Map<string, Listed>();
  for (const line of readFileSync(LIST_PATH, "utf8").split("\n")) {
    if (line.startsWith("#") || !line.trim()) {
      if (!entries.size) header.push(line);
      continue;
    }
    const m = /^(\S+) (\d+) (.*?) \|(?: (.*))?$/.exec(line);
    if (!m) throw new Error(`replay.differences.txt: cannot read the line ${JSON.stringify(line)}`);
    entries.set(`${m[1]} ${m[2]}`, { name: m[3], reason: (m[4] ?? "").trim() });
  }
  while (header.length && !header[header.length - 1].trim()) header.pop();
  return { header, entries };
}

interface Answer {
  status: number;
  body: unknown;
}

/**
 * A recorded JSON body as the recording sent it: with the separators ", " and ": " (a server's error may
 * name the column of a value).
 */
function recordedText(v: unknown): string {
  if (Array.isArray(v)) return `[${v.map(recordedText).join(", ")}]`;
  if (v !== null && typeof v === "object") return `{${Object.entries(v).map(([k, x]) => `${JSON.stringify(k)}: ${recordedText(x)}`).join(", ")}}`;
  return JSON.stringify(v);
}

function send(double: WeaviateDouble, req: Exchange["request"]): Promise<Answer> {
  const payload = req.body === null || req.body === undefined ? undefined : Buffer.from(typeof req.body === "string" ? req.body : recordedText(req.body));
  const headers: Record<string, string> = { ...req.headers };
  if (payload) headers["Content-Length"] = String(payload.length);
  return new Promise((resolve, reject) => {
    const r = httpRequest({ host: "127.0.0.1", port: double.port, method: req.method, path: req.path, headers, agent: false, timeout: 15000 }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () => {
        const text = Buffer.concat(chunks).toString("utf8");
        let body: unknown = text === "" ? null : text;
        try {
          if (text) body = JSON.parse(text);
        } catch {
          // Not JSON: recorded as its text.
        }
        resolve({ status: res.statusCode ?? 0, body });
      });
      res.on("error", reject);
    });
    r.on("timeout", () => r.destroy(new Error(`${req.method} ${req.path} timed out`)));
    r.on("error", reject);
    r.end(payload);
  });
}

/** Asks again (a poll of a status that settles) until it agrees, stops changing for a second, or 10 s pass. */
async function replayOne(double: WeaviateDouble, exchange: Exchange): Promise<Difference[]> {
  let diffs = compareAnswerOf(exchange, await send(double, exchange.request));
  if (!exchange.poll) return diffs;
  const until = Date.now() + 10_000;
  let same = 0;
  while (diffs.length && Date.now() < until && same < 10) {
    await new Promise((r) => setTimeout(r, 100));
    const next = compareAnswerOf(exchange, await send(double, exchange.request));
    same = JSON.stringify(next) === JSON.stringify(diffs) ? same + 1 : 0;
    diffs = next;
  }
  return diffs;
}

function compareAnswerOf(exchange: Exchange, answer: Answer): Difference[] {
  return compareAnswer(exchange, answer.status, answer.body);
}

const brief = (v: unknown) => {
  const text = JSON.stringify(v) ?? String(v);
  return text.length > 160 ? `${text.slice(0, 160)}…` : text;
};

function describeDifference(key: string, exchange: Exchange, diffs: Difference[]): string {
  const lines = diffs.map((d) => `    ${d.path}: recorded ${brief(d.recorded)}, double ${brief(d.double)}`);
  return [`${key} ${exchange.name} (${exchange.request.method} ${exchange.request.path})`, ...lines].join("\n");
}

const list = readList();
const results = new Map<string, { exchanges: Exchange[]; differing: Map<number, Difference[]> }>();

describe("replay of the recorded exchanges", () => {
  it.each(RECORDINGS)("%s answers as recorded, but for the listed differences", async (recording, flags) => {
    const exchanges = JSON.parse(readFileSync(fixture(`captures/${recording}.json`), "utf8")) as Exchange[];
    const options = parseArgs([...COMMON, ...flags, "--port=0"])!;
    const double = await startWeaviateDouble(options);
    const differing = new Map<number, Difference[]>();
    const shown: string[] = [];
    try {
      for (const [i, exchange] of exchanges.entries()) {
        const diffs = await replayOne(double, exchange);
        if (diffs.length) differing.set(i, diffs);
        const key = `${recording} ${i}`;
        if (show && diffs.length && (show === "1" || `${key} ${exchange.name}`.includes(show))) shown.push(describeDifference(key, exchange, diffs));
      }
    } finally {
      await double.close();
    }
    if (shown.length) console.log(shown.join("\n"));
    results.set(recording, { exchanges, differing });
    if (update) return;

    const unlisted: string[] = [];
    const agreeing: string[] = [];
    const stale: string[] = [];
    for (const [i, diffs] of differing) if (!list.entries.has(`${recording} ${i}`)) unlisted.push(describeDifference(`${recording} ${i}`, exchanges[i], diffs));
    for (const [key, listed] of list.entries) {
      const [file, index] = key.split(" ");
      if (file !== recording) continue;
      const i = Number(index);
      if (exchanges[i]?.name !== listed.name) stale.push(`${key} ${listed.name}: the recording has ${JSON.stringify(exchanges[i]?.name)} there`);
      else if (!differing.has(i)) agreeing.push(`${key} ${listed.name}`);
      else if (!listed.reason) stale.push(`${key} ${listed.name}: no reason given`);
    }
    expect(unlisted, "differences not in replay.differences.txt").toEqual([]);
    expect(agreeing, "listed differences that now agree (remove their lines)").toEqual([]);
    expect(stale, "lines of replay.differences.txt that do not fit the recording").toEqual([]);
  });

  afterAll(() => {
    let total = 0;
    let equal = 0;
    let listed = 0;
    for (const [recording, { exchanges, differing }] of results) {
      const k = [...list.entries.keys()].filter((key) => key.startsWith(`${recording} `)).length;
      console.log(`${recording}: ${exchanges.length - differing.size} of ${exchanges.length} exchanges equal, ${k} listed`);
      total += exchanges.length;
      equal += exchanges.length - differing.size;
      listed += k;
    }
    console.log(`${equal} of ${total} exchanges equal, ${listed} listed`);
    if (update && results.size === RECORDINGS.length) writeList();
  });
});

/** REPLAY_UPDATE: the list as the replay found it, keeping the reasons already written. */
function writeList(): void {
  const lines = [...list.header, ""];
  for (const [recording] of RECORDINGS) {
    const { exchanges, differing } = results.get(recording)!;
    for (const i of [...differing.keys()].sort((a, b) => a - b)) {
      const key = `${recording} ${i}`;
      const old = list.entries.get(key);
      const reason = old && old.name === exchanges[i].name && old.reason ? old.reason : update === "1" ? "" : update;
      lines.push(`${key} ${exchanges[i].name} |${reason ? ` ${reason}` : ""}`);
    }
  }
  writeFileSync(LIST_PATH, `${lines.join("\n")}\n`);
  console.log(`replay.differences.txt rewritten; lines without a reason still need one`);
}
