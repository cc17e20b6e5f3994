// Object search over GraphQL: what a search asks for (SearchPlan), the Get query text built from it,
// and the objects read back from the answer. Kept apart from the request itself so that another way
// of searching can take the same plan.
import type { ClassRecord, JsonValue, ObjectRecord, PropertyRecord, SearchMode } from "../types";
import { firstDataType, isReferenceType, propertiesOf } from "./schema";
import { escapeSearchText, graphqlClassName, isGraphqlName } from "./graphqlName";
import { graphqlScopeArguments, graphqlTargetArgument, type SearchTarget } from "./requestScope";
import { memberOf } from "./records";
import { graphqlVectorLiteral } from "./vectorQuery";

export type VectorOrKeywordMode = Exclude<SearchMode, "browse">;
// The searches from a typed text.
export type TextSearchMode = Exclude<VectorOrKeywordMode, "vector">;
// Every search: the modes, and "similar", the search from an object ("Find similar").
export type SearchKind = VectorOrKeywordMode | "similar";

// The class, and the tenant and target vector where they apply.
export interface SearchPlan extends SearchTarget {
  mode: SearchKind;
  text: string; // as typed, untrimmed and unescaped
  certainty: number;
  // Vector only: the numbers typed.
  vector?: readonly number[];
  // Similar only: the object searched from.
  objectId?: string;
  // Hybrid only: the weight of the vector search against the keyword one; HYBRID_ALPHA when absent.
  alpha?: number;
  limit: number;
  properties: readonly string[];
}

export const SEARCH_PROPERTY_LIMIT = 8;
export const RESULT_LIMITS: readonly number[] = [5, 10, 25, 50, 100];
export const CERTAINTIES: readonly number[] = [0.5, 0.6, 0.65, 0.7, 0.75, 0.8, 0.9];
export const ALPHAS: readonly number[] = [0, 0.25, 0.5, 0.75, 1];
export const HYBRID_ALPHA = 0.5;

// A property can be selected when it holds a value of its own: not a reference (whose type names a
// class, so begins with a capital letter) and not a nested object. An empty or absent dataType
// tells nothing, so such a property is left out too.
function isSelectableType(property: PropertyRecord): boolean {
  const first = firstDataType(property);
  return first !== "" && first !== "object" && first !== "object[]" && !isReferenceType(first);
}

// The names of the first eight selectable properties, in schema order.
export function searchableProperties(cls: ClassRecord | undefined): string[] {
  const names: string[] = [];
  for (const property of propertiesOf(cls)) {
    if (names.length === SEARCH_PROPERTY_LIMIT) break;
    if (!isGraphqlName(property?.name)) continue;
    if (isSelectableType(property)) names.push(property.name);
  }
  return names;
}

// In the query: the shortest decimal form (0.7, 0.65).
export function certaintyLiteral(certainty: number): string {
  return String(certainty);
}

// In the Certainty select: always two decimals (0.70).
export function formatCertainty(certainty: number): string {
  return certainty.toFixed(2);
}

export function buildSearchArgument(
  mode: TextSearchMode,
  text: string,
  certainty: number,
  target: SearchTarget = { className: "" },
  alpha = HYBRID_ALPHA,
): string {
  const quoted = '"' + escapeSearchText(text) + '"';
  const targets = graphqlTargetArgument(target);
  switch (mode) {
    case "semantic":
      return "nearText: {concepts: [" + quoted + "], certainty: " + certaintyLiteral(certainty) + targets + "}";
    case "hybrid":
      return "hybrid: {query: " + quoted + ", alpha: " + String(alpha) + targets + "}";
    case "keyword":
      return "bm25: {query: " + quoted + "}";
  }
}

// The argument of a search from a vector or from an object.
function nearArgument(plan: SearchPlan): string {
  const targets = graphqlTargetArgument(plan);
  if (plan.mode === "similar") return "nearObject: {id: " + JSON.stringify(plan.objectId ?? "") + targets + "}";
  return "nearVector: {vector: " + graphqlVectorLiteral(plan.vector ?? []) + targets + "}";
}

export function buildSearchQuery(plan: SearchPlan): string {
  const { mode } = plan;
  const argument =
    mode === "vector" || mode === "similar" ? nearArgument(plan) : buildSearchArgument(mode, plan.text, plan.certainty, plan, plan.alpha);
  const args = argument + ", limit: " + plan.limit + graphqlScopeArguments(plan);
  return [
    "{",
    "  Get {",
    "    " + graphqlClassName(plan.className) + "(" + args + ") {",
    ...plan.properties.map((name) => "      " + name),
    "      _additional { id distance }",
    "    }",
    "  }",
    "}",
  ].join("\n");
}

// The `errors` member of a GraphQL answer, when it carries one.
export function graphqlErrorsOf(body: unknown): JsonValue | undefined {
  const errors = memberOf(body, "errors");
  return errors === undefined || errors === null ? undefined : (errors as JsonValue);
}

// data.Get.<class>, or no objects when any step is missing.
export function searchResultsOf(body: unknown, className: string): ObjectRecord[] {
  const list = memberOf(memberOf(memberOf(body, "data"), "Get"), className);
  return Array.isArray(list) ? (list as ObjectRecord[]) : [];
}

// The `objects` list of a REST listing, or no objects when there is none.
export function listedObjectsOf(body: unknown): ObjectRecord[] {
  const list = memberOf(body, "objects");
  return Array.isArray(list) ? (list as ObjectRecord[]) : [];
}
