// The text2vec module's model: "hashed words". Each lower-cased word adds ±1 at three places picked by its
// SHA-256, and the sum is scaled to unit length. It knows no meaning, but every vector and distance it gives
// can be worked out by hand, so they equal the ones a real server with the same model answers.

import { createHash } from "node:crypto";

export const EMBEDDING_DIMENSIONS = 64;

const WORD = /[\p{L}\p{N}_]+/gu;

/** What a text without words (or whose words cancel out) is given: the same direction in every component. */
const NO_WORDS = Object.freeze(new Array<number>(EMBEDDING_DIMENSIONS).fill(Math.fround(1 / Math.sqrt(EMBEDDING_DIMENSIONS))));

/** The embedding of a text: EMBEDDING_DIMENSIONS float32 values of unit length. */
export function embedText(text: string): number[] {
  const sum = new Array<number>(EMBEDDING_DIMENSIONS).fill(0);
  for (const word of text.toLowerCase().match(WORD) ?? []) {
    const h = createHash("sha256").update(word, "utf8").digest();
    for (let k = 0; k < 3; k++) {
      const index = h.readUInt32LE(4 * k) % EMBEDDING_DIMENSIONS;
      sum[index] += h[12 + k] % 2 === 1 ? 1 : -1;
    }
  }
  const length = Math.hypot(...sum);
  if (length === 0) return [...NO_WORDS];
  return sum.map((x) => Math.fround(x / length));
}
