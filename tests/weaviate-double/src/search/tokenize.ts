// Tokenization as Weaviate applies it per property, and the English stopword preset.

export const STOPWORDS_EN = new Set(
  (
    "a an and are as at be but by for if in into is it no not of on or such that the their then there these they this to was will with"
  ).split(" "),
);

/** The stopwords of a class: its preset (`en` or `none`) with its additions, without its removals. */
export function classStopwords(invertedIndexConfig: Record<string, unknown> | undefined): Set<string> {
  const config = (invertedIndexConfig?.stopwords ?? {}) as { preset?: string; additions?: string[] | null; removals?: string[] | null };
  const words = new Set(config.preset === "none" ? [] : STOPWORDS_EN);
  for (const w of config.additions ?? []) words.add(w);
  for (const w of config.removals ?? []) words.delete(w);
  return words;
}

/** Tokens of a Like pattern: as `tokenize`, but `*` and `?` stay part of a word. */
export function tokenizeWithWildcards(text: string, tokenization: string | undefined): string[] {
  if (tokenization === "word" || tokenization === undefined) return text.toLowerCase().split(/[^\p{L}\p{N}*?]+/u).filter(Boolean);
  return tokenize(text, tokenization);
}

/** Splits a text into tokens the way the given tokenization does. */
export function tokenize(text: string, tokenization: string | undefined): string[] {
  switch (tokenization) {
    case "lowercase":
      return text.toLowerCase().split(/\s+/u).filter(Boolean);
    case "whitespace":
      return text.split(/\s+/u).filter(Boolean);
    case "field": {
      const t = text.trim();
      return t ? [t] : [];
    }
    case "trigram": {
      const clean = Array.from(text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, ""));
      const out: string[] = [];
      for (let i = 0; i + 3 <= clean.length; i++) out.push(clean.slice(i, i + 3).join(""));
      return out;
    }
    default:
      return text.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter(Boolean);
  }
}
