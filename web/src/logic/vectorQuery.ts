// A search from a vector the user types (a JSON array of numbers), checked against the length of the
// class's vectors before anything is sent, and the search from an object ("Find similar").
import type { ObjectRecord } from "../types";
import { isRecord } from "./records";

export const VECTOR_TEXT_PROBLEM = "The vector must be a JSON array of numbers, such as [0.1, 0.2, 0.3].";

// The numbers of the typed text, or why it is no vector.
export function parseVectorText(text: string): { vector: number[] } | { problem: string } {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { problem: VECTOR_TEXT_PROBLEM };
  }
  if (!Array.isArray(value) || value.length === 0) return { problem: VECTOR_TEXT_PROBLEM };
  const items: unknown[] = value;
  if (!items.every((item) => typeof item === "number" && Number.isFinite(item))) return { problem: VECTOR_TEXT_PROBLEM };
  return { vector: items as number[] };
}

// The length of an object's vector: its named vector `vectorName` (multi-vector entries are lists of
// lists and have none), else its own.
export function vectorLengthOf(object: ObjectRecord | undefined, vectorName: string | undefined): number | undefined {
  const vector = vectorName === undefined ? object?.vector : isRecord(object?.vectors) ? object.vectors[vectorName] : undefined;
  return Array.isArray(vector) && vector.length > 0 && vector.every((item) => typeof item === "number") ? vector.length : undefined;
}

// Why a vector of this length cannot be searched: "The vector has 3 numbers; Recipe's flavor vector has
// 384." Nothing when the lengths agree or the class's length is not known.
export function vectorLengthProblem(
  vector: readonly number[],
  expected: number | undefined,
  className: string,
  vectorName: string | undefined,
): string | undefined {
  if (expected === undefined || vector.length === expected) return undefined;
  const numbers = vector.length === 1 ? "1 number" : vector.length + " numbers";
  const whose = className + "'s " + (vectorName === undefined ? "" : vectorName + " ") + "vector";
  return "The vector has " + numbers + "; " + whose + " has " + expected + ".";
}

// Numbers as GraphQL writes them: JSON's form is GraphQL's.
export function graphqlVectorLiteral(vector: readonly number[]): string {
  return "[" + vector.map((number) => JSON.stringify(number)).join(", ") + "]";
}
