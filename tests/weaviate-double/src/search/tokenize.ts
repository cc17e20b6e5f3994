// Tokenization as Weaviate applies it per property, and the English stopword preset.

export const STOPWORDS_EN = new Set(
  (
    "a an and are as at be but by for if in into is it no not of on or such that the their then there these they this to was will with"
  ).split(" "),
);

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

/** The words of a text for the local embedding: word tokenization without stopwords. */
export function contentWords(text: string): string[] {
  return tokenize(text, "word").filter((w) => !STOPWORDS_EN.has(w));
}
