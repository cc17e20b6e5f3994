// Benchmarks (b) and (d): cold start to the page's first render, and the proportional set size
// of all the program's processes once rendered, for the host against the minimal WebKitGTK
// window (the floor). Programs alternate, so both see the same machine load.
// Usage: tsx bench/host/startup.ts PROGRAM FLOOR [RUNS]
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { descendantsOf } from "../../tests/desktop/support/processes";

const [program, floor, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 7);

function pssKiB(pid: number): number {
  let total = 0;
  for (const p of [pid, ...descendantsOf(pid)]) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"));
      total += match ? Number(match[1]) : 0;
    } catch {
      // the process ended meanwhile
    }
  }
  return total;
}

async function measure(binary: string): Promise<{ ms: number; pssKiB: number }> {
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
  const pss = pssKiB(child.pid!);
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  await exited;
  return { ms, pssKiB: pss };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const host = { ms: [] as number[], pss: [] as number[] };
const base = { ms: [] as number[], pss: [] as number[] };
for (let i = 0; i < runs; i++) {
  for (const [binary, into] of [[floor, base], [program, host]] as const) {
    const result = await measure(binary);
    into.ms.push(result.ms);
    into.pss.push(result.pssKiB);
  }
}
const mib = (kib: number) => (kib / 1024).toFixed(1);
console.log(`runs: ${runs} each, medians`);
console.log(
  `(b) cold start to first render: korvane-ui ${median(host.ms).toFixed(0)} ms, floor ${median(base.ms).toFixed(0)} ms, ` +
    `ratio ${(median(host.ms) / median(base.ms)).toFixed(2)} (target <= 1.3)`,
);
console.log(
  `(d) PSS of all processes once rendered: korvane-ui ${mib(median(host.pss))} MiB, floor ${mib(median(base.pss))} MiB, ` +
    `ratio ${(median(host.pss) / median(base.pss)).toFixed(2)} (target <= 1.2, and <= 150 MiB)`,
);
