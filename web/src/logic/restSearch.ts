// Object search through the REST Search API, for servers whose GraphQL is switched off: the route and
// the body built from the same SearchPlan as the GraphQL Get query, and the results as object records.
import type { JsonObject, ObjectRecord } from "../types";
import { HYBRID_ALPHA, type SearchKind, type SearchPlan } from "./searchQuery";
import { restSearchScope } from "./requestScope";
import { isRecord } from "./records";

const ROUTES: Readonly<Record<SearchKind, string>> = {
  semantic: "near-text",
  hybrid: "hybrid",
  keyword: "bm25",
  vector: "near-vector",
  similar: "near-object",
};

export function restSearchUrl(baseUrl: string, className: string, mode: SearchKind): string {
  return baseUrl + "/v1/search/" + encodeURIComponent(className) + "/" + ROUTES[mode];
}

// The text goes in as typed: it is a JSON string now, not a GraphQL literal. `limit` is always sent
// because the REST default (10) is not GraphQL's (100). An empty property list asks for none, as the
// Get query then selects only _additional. Keyword and hybrid hits have a score and never a distance.
export function buildRestSearchBody(plan: SearchPlan): JsonObject {
  const returned: JsonObject = { limit: plan.limit, returnProperties: [...plan.properties], ...restSearchScope(plan) };
  switch (plan.mode) {
    case "semantic":
      return { query: [plan.text], certainty: plan.certainty, ...returned, returnMetadata: ["distance"] };
    case "hybrid":
      return { query: plan.text, alpha: plan.alpha ?? HYBRID_ALPHA, ...returned, returnMetadata: ["score"] };
    case "keyword":
      return { query: plan.text, ...returned, returnMetadata: ["score"] };
    case "vector":
      return { vector: [...(plan.vector ?? [])], ...returned, returnMetadata: ["distance"] };
    case "similar":
      return { id: plan.objectId ?? "", ...returned, returnMetadata: ["distance"] };
  }
}

// The `results` of the answer. Each carries its id but no class; the searched class is written into
// the record, so that its card edits and deletes it there even after another class was chosen.
export function restSearchResultsOf(body: unknown, className: string): ObjectRecord[] {
  const results = isRecord(body) ? body.results : undefined;
  if (!Array.isArray(results)) return [];
  return results.map((result: unknown) =>
    isRecord(result) ? ({ class: className, ...result } as ObjectRecord) : (result as ObjectRecord),
  );
}
