// How well a search hit matched, as its card shows it: "score 0.82" for keyword and hybrid hits,
// "distance 0.137" for semantic and vector ones. REST Search and the gRPC API put it under `metadata`,
// GraphQL under `_additional` (a bm25 or hybrid score there is a string).
import type { ObjectRecord } from "../types";
import { isRecord } from "./records";

function numberOf(value: unknown): number | undefined {
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof number === "number" && Number.isFinite(number) ? number : undefined;
}

// Up to three decimals, without trailing zeros.
function measureText(name: string, value: number): string {
  return name + " " + String(Number(value.toFixed(3)));
}

// A GraphQL hit's members are its properties, one of which may be called `metadata`: only its
// `_additional` holds measures.
export function hitScoreText(object: ObjectRecord): string | undefined {
  const holder = isRecord(object._additional) ? object._additional : object.metadata;
  if (!isRecord(holder)) return undefined;
  const distance = numberOf(holder.distance);
  if (distance !== undefined) return measureText("distance", distance);
  const score = numberOf(holder.score);
  return score === undefined ? undefined : measureText("score", score);
}
