// The order GET /v1/schema lists classes in. Real servers iterate a Go map, so the order is arbitrary and
// changes between calls; the double shuffles with a seeded generator so that a failing run can be replayed.

export type ClassOrder = "shuffled" | "stable";

/** mulberry32: small, fast and good enough to shuffle a list. */
function nextRandom(state: { seed: number }): number {
  state.seed = (state.seed + 0x6d2b79f5) | 0;
  let t = state.seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

export class ClassOrderer {
  private readonly state: { seed: number };
  constructor(
    readonly order: ClassOrder,
    readonly seed: number,
  ) {
    this.state = { seed };
  }
  /** Starts the sequence again (a reset replays the same orders). */
  restart(): void {
    this.state.seed = this.seed;
  }
  /** The items in this call's order: as given when stable, else a fresh shuffle. */
  arrange<T>(items: T[]): T[] {
    if (this.order === "stable") return items;
    const out = [...items];
    for (let i = out.length - 1; i > 0; i--) {
      const j = Math.floor(nextRandom(this.state) * (i + 1));
      [out[i], out[j]] = [out[j], out[i]];
    }
    return out;
  }
}
