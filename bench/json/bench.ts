// Milliseconds of script per pretty print, the median of several runs, against baselines of the same run.
import { compactJson, prettyJson } from "../../web/src/logic/prettyJson";

const RUNS = 15;

function median(values: number[]): number {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}

function timed(write: () => string): { ms: number; chars: number } {
  const times: number[] = [];
  let chars = 0;
  for (let run = 0; run < RUNS; run++) {
    const start = performance.now();
    chars = write().length;
    times.push(performance.now() - start);
  }
  return { ms: median(times), chars };
}

// Arrays and objects in turn, as an object's nested properties might be.
function nested(depth: number): unknown {
  let value: unknown = "bottom";
  for (let level = 0; level < depth; level++) value = level % 2 === 0 ? [value] : { v: value };
  return value;
}

// Members of short texts until the compact text is about `chars` long.
function flat(chars: number): Record<string, string> {
  const value: Record<string, string> = {};
  for (let i = 0, length = 2; length < chars; i++) {
    value["k" + i] = "value " + i;
    length += JSON.stringify("k" + i).length + JSON.stringify("value " + i).length + 2;
  }
  return value;
}

const line = (name: string, result: { ms: number; chars: number }) =>
  `  ${name.padEnd(44)} ${result.ms.toFixed(2).padStart(8)} ms  ${String(result.chars).padStart(11)} chars`;

const deep = nested(20_000);
const deepResult = timed(() => prettyJson(deep));
const wide = flat(compactJson(deep).length);
const flatResult = timed(() => prettyJson(wide));
console.log("(a) 20,000 levels against a flat object of the same compact size");
console.log(line("prettyJson, 20,000 levels", deepResult));
console.log(line("prettyJson, flat object (baseline)", flatResult));
console.log(`  ratio deep / flat: ${(deepResult.ms / flatResult.ms).toFixed(2)}`);

const shallower = nested(4_000);
const ours = timed(() => prettyJson(shallower));
const engine = timed(() => JSON.stringify(shallower, null, 2));
console.log("(b) 4,000 levels against the engine's JSON.stringify(value, null, 2)");
console.log(line("prettyJson, 4,000 levels", ours));
console.log(line("JSON.stringify(v, null, 2) (baseline)", engine));
console.log(`  ratio prettyJson / JSON.stringify: ${(ours.ms / engine.ms).toFixed(3)}`);
