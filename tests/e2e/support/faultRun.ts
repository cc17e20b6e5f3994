// A seeded run of faults on the Weaviate double: for the next requests of one method and path, a bounded
// number fail in one of the ways a server or the network fails; the others are answered as usual.
import type { DoubleControl, DoubleFault } from "./double";

export const FAULT_KINDS: Omit<DoubleFault, "path" | "method">[] = [
  { drop: "before-head" },
  { drop: "after-head", status: 200 },
  { status: 500, reason: "Internal Server Error", body: '{"error":[{"message":"scripted failure"}]}' },
  { status: 502, reason: "Bad Gateway", body: "<html>bad gateway</html>", contentType: "text/html" },
  { status: 503, reason: "Service Unavailable" },
  { status: 429, reason: "Too Many Requests", headers: { "Retry-After": "1" } },
  // Carried out, then the answer breaks off: a write is stored although its answer never arrives.
  { truncateAfter: 9 },
  { delayMs: 5000 },
];

// A small seeded generator (mulberry32): the same seed, the same run.
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Scripts the next `slots` requests of `method` and `path`: `count` of them, chosen by the seed, fail
// with a fault chosen by the seed; the others get a fault that only waits 0 ms, so are answered as usual.
// The faults scripted, in order, for the test's messages.
export async function scheduleFaults(
  double: DoubleControl,
  { method, path, slots, count, seed }: { method: string; path: string; slots: number; count: number; seed: number },
): Promise<string[]> {
  // More failing slots than slots would never be drawn: the loop below would not end.
  if (count > slots) throw new RangeError(`${count} faults do not fit in ${slots} requests`);
  const random = seeded(seed);
  const failing = new Set<number>();
  while (failing.size < count) failing.add(Math.floor(random() * slots));
  const chosen: string[] = [];
  for (let slot = 0; slot < slots; slot++) {
    if (!failing.has(slot)) {
      await double.fault({ method, path, delayMs: 0 });
      continue;
    }
    const fault = FAULT_KINDS[Math.floor(random() * FAULT_KINDS.length)];
    chosen.push(`request ${slot + 1}: ${JSON.stringify(fault)}`);
    await double.fault({ method, path, ...fault });
  }
  return chosen;
}

// Every object of `className` as the double holds it, in its listing order.
export async function storedObjects(doubleUrl: string, className: string): Promise<{ id: string; title: string }[]> {
  const rows: { id: string; title: string }[] = [];
  for (let after = ""; ; ) {
    const response = await fetch(`${doubleUrl}/v1/objects?class=${className}&limit=1000${after ? "&after=" + after : ""}`, {
      signal: AbortSignal.timeout(10_000),
    });
    const page = ((await response.json()) as { objects: { id: string; properties: { title: string } }[] }).objects;
    if (page.length === 0) return rows;
    rows.push(...page.map((object) => ({ id: object.id, title: object.properties.title })));
    after = page[page.length - 1].id;
  }
}
