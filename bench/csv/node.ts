// parseCsv against Papa Parse on a generated 20 MB CSV, in the same Node process, runs interleaved.
// The baseline reads the records with Papa Parse and builds the very same typed row objects from them
// (the same row builder), so both sides end with equal results; the check below makes sure they do.
import Papa from "papaparse";
import { isDeepStrictEqual } from "node:util";
import { createRequire } from "node:module";
import { parseCsv, csvRowBuilder } from "../../web/src/logic/csv";
import type { JsonObject } from "../../web/src/types";
import { BENCH_CLASS, generateCsv } from "./generate";

const PAPA_VERSION = (createRequire(import.meta.url)("papaparse/package.json") as { version: string }).version;
const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const gc = (globalThis as { gc?: () => void }).gc ?? (() => undefined);

function papaRows(text: string): JsonObject[] {
  const records = Papa.parse<string[]>(text, { skipEmptyLines: true }).data;
  if (records.length === 0) return [];
  const builder = csvRowBuilder(records[0], BENCH_CLASS);
  const rows = new Array<JsonObject>(records.length - 1);
  for (let index = 1; index < records.length; index++) rows[index - 1] = builder.row(records[index]);
  return rows;
}

function median(values: number[]): number {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}

function timed(run: () => unknown): number {
  gc();
  const start = performance.now();
  run();
  return performance.now() - start;
}

const { text, rows } = generateCsv({ minLength: 20 * 1024 * 1024 });
const mine = parseCsv(text, BENCH_CLASS);
const theirs = papaRows(text);
if (mine.length !== rows || !isDeepStrictEqual(mine, theirs)) throw new Error("parseCsv and the Papa Parse baseline disagree");

const ours: number[] = [];
const papa: number[] = [];
for (let run = 0; run < RUNS; run++) {
  // Alternate which side goes first, so a slow moment of the shared machine hits both alike.
  if (run % 2 === 0) {
    ours.push(timed(() => parseCsv(text, BENCH_CLASS)));
    papa.push(timed(() => papaRows(text)));
  } else {
    papa.push(timed(() => papaRows(text)));
    ours.push(timed(() => parseCsv(text, BENCH_CLASS)));
  }
}
const a = median(ours);
const b = median(papa);
console.log(`parseCsv: ${(text.length / 1048576).toFixed(1)} MB, ${rows} rows x 10 typed columns (quoted cells, commas and line breaks in quotes), ${RUNS} runs, medians`);
console.log(`  parseCsv: ${a.toFixed(0)} ms; baseline papaparse ${PAPA_VERSION} + the same row objects: ${b.toFixed(0)} ms`);
console.log(`  ratio parseCsv/papaparse = ${(a / b).toFixed(2)} (target <= 1.0)`);
