// Benchmarks (b) and (d): cold start to the page's first render, and the proportional set size
// of all the program's processes once rendered, for the host against the minimal WebKitGTK
// window (the floor). Programs alternate, so both see the same machine load.
// Usage: tsx bench/host/startup.ts PROGRAM FLOOR [RUNS]
import { spawn } from "node:child_process";
import { readFileSync, readlinkSync } from "node:fs";
import path from "node:path";
import { descendantsOf } from "../../tests/desktop/support/processes";

const [program, floor, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 7);

// PSS by process: "main" for the program itself, the executable's name for each process below it
// (the web process, the network process, any other), so the difference to the floor is attributed.
type PssByProcess = Record<string, number>;

function pssByProcess(pid: number): PssByProcess {
  const sizes: PssByProcess = {};
  for (const p of [pid, ...descendantsOf(pid)]) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"));
      const name = p === pid ? "main" : path.basename(readlinkSync(`/proc/${p}/exe`));
      sizes[name] = (sizes[name] ?? 0) + (match ? Number(match[1]) : 0);
    } catch {
      // the process ended meanwhile
    }
  }
  return sizes;
}

const total = (sizes: PssByProcess) => Object.values(sizes).reduce((sum, size) => sum + size, 0);

async function measure(binary: string): Promise<{ ms: number; pss: PssByProcess }> {
  const start = process.hrtime.bigint();
  const child = spawn(binary, [], { stdio: ["ignore", "pipe", "ignore"] });
  const ms = await new Promise<number>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${binary} did not render within 60 s`)), 60_000);
    child.stdout!.on("data", (chunk: Buffer) => {
      if (chunk.toString().includes("rendered")) {
        clearTimeout(timer);
        resolve(Number(process.hrtime.bigint() - start) / 1e6);
      }
    });
    child.once("exit", (code) => reject(new Error(`${binary} exited with ${code} before rendering`)));
  });
  await new Promise((resolve) => setTimeout(resolve, 1_500)); // let the engine settle
  const pss = pssByProcess(child.pid!);
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  await exited;
  return { ms, pss };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const host = { ms: [] as number[], pss: [] as PssByProcess[] };
const base = { ms: [] as number[], pss: [] as PssByProcess[] };
for (let i = 0; i < runs; i++) {
  for (const [binary, into] of [[floor, base], [program, host]] as const) {
    const result = await measure(binary);
    into.ms.push(result.ms);
    into.pss.push(result.pss);
  }
}
const mib = (kib: number) => (kib / 1024).toFixed(1);
console.log(`runs: ${runs} each, medians`);
console.log(
  `(b) cold start to first render: korvane-ui ${median(host.ms).toFixed(0)} ms, floor ${median(base.ms).toFixed(0)} ms, ` +
    `ratio ${(median(host.ms) / median(base.ms)).toFixed(2)} (target <= 1.3)`,
);
const pssMedian = (samples: PssByProcess[], name?: string) =>
  median(samples.map((sizes) => (name === undefined ? total(sizes) : (sizes[name] ?? 0))));
console.log(
  `(d) PSS of all processes once rendered: korvane-ui ${mib(pssMedian(host.pss))} MiB, floor ${mib(pssMedian(base.pss))} MiB, ` +
    `ratio ${(pssMedian(host.pss) / pssMedian(base.pss)).toFixed(2)} (target <= 1.2, and <= 150 MiB)`,
);
const names = [...new Set([...host.pss, ...base.pss].flatMap((sizes) => Object.keys(sizes)))].sort();
for (const name of names) {
  const [ours, floors] = [pssMedian(host.pss, name), pssMedian(base.pss, name)];
  console.log(`    ${name}: korvane-ui ${mib(ours)} MiB, floor ${mib(floors)} MiB, difference ${mib(ours - floors)} MiB`);
}
