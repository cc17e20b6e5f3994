// Text operands of a filter as Weaviate's inverted index reads them: tokenized by the property's
// tokenization, the class's stopwords dropped (word tokenization), and a value of several words split
// into one clause per word — Equal and Like need every word, NotEqual excludes an object with any of them.

import { PropertyDef } from "../db/schema.js";
import { StoredObject } from "../db/store.js";
import { ONLY_STOPWORDS, FilterError, Predicate, nested } from "./filterError.js";
import { tokenize, tokenizeWithWildcards } from "./tokenize.js";

export function likeRegex(pattern: string): RegExp {
  const body = pattern.replace(/[.+^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*").replace(/\?/g, ".");
  return new RegExp(`^${body}$`, "s");
}

/** The words of one operand that the index is asked for; an operand of stopwords only cannot be asked. */
function operandTerms(value: string, tokenization: string, stopwords: Set<string>, wildcards: boolean): string[] {
  if (tokenization === "field") {
    const whole = value.trim();
    return whole ? [whole] : [];
  }
  const tokens = wildcards ? tokenizeWithWildcards(value, tokenization) : tokenize(value, tokenization);
  const kept = tokenization === "word" ? tokens.filter((t) => !stopwords.has(t)) : tokens;
  if (!kept.length) throw new FilterError(ONLY_STOPWORDS, "shard");
  return kept;
}

export function textMatcher(
  op: string,
  prop: PropertyDef,
  key: string,
  value: unknown,
  values: (o: StoredObject) => unknown[],
  stopwords: Set<string>,
): Predicate {
  const tok = prop.tokenization ?? "word";
  const tokensOf = (o: StoredObject) => new Set(values(o).flatMap((v) => (tok === "field" ? [String(v).trim()] : tokenize(String(v), tok))));
  const list = Array.isArray(value);
  const operands = (Array.isArray(value) ? value : [value]).map(String);
  const single = () => {
    if (list) throw new FilterError(`invalid 'where' filter: operator '${op}' needs a single value, not a list in ${key}`, "schema");
    return operands[0];
  };
  const hasAll = (terms: string[]) => (o: StoredObject) => {
    const have = tokensOf(o);
    return terms.every((t) => have.has(t));
  };
  // One clause per value of a Contains… operator, each as an Equal of that value.
  const clauses = () => operands.map((w, i) => nested(i, () => hasAll(operandTerms(w, tok, stopwords, false))));
  switch (op) {
    case "Equal":
      return hasAll(operandTerms(single(), tok, stopwords, false));
    case "NotEqual": {
      const terms = operandTerms(single(), tok, stopwords, false);
      return (o) => {
        const have = tokensOf(o);
        return !terms.some((t) => have.has(t));
      };
    }
    case "Like": {
      const patterns = operandTerms(single(), tok, stopwords, true).map(likeRegex);
      return (o) => {
        const have = [...tokensOf(o)];
        return patterns.every((re) => have.some((t) => re.test(t)));
      };
    }
    case "ContainsAny": {
      const parts = clauses();
      return (o) => parts.some((p) => p(o));
    }
    case "ContainsAll": {
      const parts = clauses();
      return (o) => parts.every((p) => p(o));
    }
    case "ContainsNone": {
      const parts = clauses();
      return (o) => !parts.some((p) => p(o));
    }
    case "GreaterThan":
    case "GreaterThanEqual":
    case "LessThan":
    case "LessThanEqual": {
      const w = single();
      const cmp = (v: string) => (op === "GreaterThan" ? v > w : op === "GreaterThanEqual" ? v >= w : op === "LessThan" ? v < w : v <= w);
      return (o) => values(o).some((v) => cmp(String(v)));
    }
  }
  throw new FilterError(`invalid 'where' filter: operator '${op}' is not supported for text`, "schema");
}
