// A spreadsheet-like CSV for the import benchmarks: ten columns typed by BENCH_CLASS, quoted cells
// with commas, doubled quotes and line breaks inside, "|" lists, blanks and empty cells. Deterministic.
import type { ClassRecord } from "../../web/src/types";

export const BENCH_CLASS: ClassRecord = {
  class: "BenchArticle",
  vectorizer: "none",
  properties: [
    { name: "title", dataType: ["text"] },
    { name: "body", dataType: ["text"] },
    { name: "wordCount", dataType: ["int"] },
    { name: "score", dataType: ["number"] },
    { name: "published", dataType: ["boolean"] },
    { name: "tags", dataType: ["text[]"] },
    { name: "createdAt", dataType: ["date"] },
    { name: "category", dataType: ["text"] },
    { name: "rating", dataType: ["number"] },
    { name: "views", dataType: ["int"] },
  ],
};

const WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore " +
  "et dolore magna aliqua vector index schema cluster shard replica tenant query hybrid keyword semantic Größe café").split(" ");

function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state ^ (state >>> 15), 0x2c1b3c6d) + 0x9e3779b9) >>> 0;
    state ^= state >>> 12;
    return (state >>> 0) / 0x100000000;
  };
}

function words(next: () => number, count: number): string {
  let text = WORDS[Math.floor(next() * WORDS.length)];
  for (let index = 1; index < count; index++) text += " " + WORDS[Math.floor(next() * WORDS.length)];
  return text;
}

function quoted(text: string): string {
  return '"' + text.replaceAll('"', '""') + '"';
}

function row(next: () => number, index: number): string {
  const title = next() < 0.5 ? quoted(words(next, 4) + ", " + words(next, 3)) : words(next, 5);
  const body = quoted(words(next, 18) + ' "quoted" ' + words(next, 8) + (next() < 0.3 ? "\r\n" + words(next, 12) : "\n" + words(next, 6)));
  const wordCount = String(Math.floor(next() * 5000));
  const score = next() < 0.05 ? "" : (next() * 100).toFixed(3);
  const published = next() < 0.5 ? "TRUE" : "false";
  const tags = words(next, 1) + "| " + words(next, 1) + " |" + words(next, 1);
  const createdAt = "2024-0" + (1 + (index % 9)) + "-1" + (index % 10) + "T09:30:00.000Z";
  const category = next() < 0.1 ? "" : words(next, 1);
  const rating = next() < 0.02 ? "0x1F" : (next() * 5).toFixed(1);
  const views = next() < 0.05 ? " 42 " : String(Math.floor(next() * 1e6));
  return [title, body, wordCount, score, published, tags, createdAt, category, rating, views].join(",");
}

export const HEADER = "title,body,wordCount,score,published,tags,createdAt,category,rating,views";

// Rows until the text reaches `minLength` characters, or exactly `rows` rows.
export function generateCsv(limit: { rows?: number; minLength?: number }): { text: string; rows: number } {
  const next = random(20240501);
  const lines = [HEADER];
  let length = HEADER.length;
  let count = 0;
  while ((limit.rows !== undefined && count < limit.rows) || (limit.minLength !== undefined && length < limit.minLength)) {
    const line = row(next, count);
    lines.push(line);
    length += line.length + 2;
    count++;
  }
  return { text: lines.join("\r\n") + "\r\n", rows: count };
}
