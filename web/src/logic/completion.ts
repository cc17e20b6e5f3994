// Suggestions for the consoles: Weaviate's REST routes with the schema's class names filled in, and the
// words of a GraphQL query (class names, a class's properties, _additional's fields).
import type { ClassRecord, JsonValue } from "../types";
import type { RestMethod } from "./restConsole";

export interface RouteSuggestion {
  method: RestMethod;
  path: string;
  // What the editor gets when a route that takes a body is chosen.
  body?: JsonValue;
}

const GENERAL_ROUTES: readonly RouteSuggestion[] = [
  { method: "GET", path: "/v1/meta" },
  { method: "GET", path: "/v1/nodes" },
  { method: "GET", path: "/v1/users/own-info" },
  { method: "GET", path: "/v1/schema" },
  { method: "POST", path: "/v1/schema", body: { class: "", properties: [] } },
  { method: "GET", path: "/v1/objects?limit=10" },
  { method: "POST", path: "/v1/objects", body: { class: "", properties: {} } },
  { method: "POST", path: "/v1/batch/objects", body: { objects: [] } },
  { method: "GET", path: "/v1/.well-known/ready" },
];

// REST Search takes the query as text, near-text as a list of concepts (as the search tab sends them).
function classRoutes(name: string): RouteSuggestion[] {
  return [
    { method: "GET", path: `/v1/schema/${name}` },
    { method: "GET", path: `/v1/objects?class=${name}&limit=10` },
    { method: "POST", path: `/v1/search/${name}/near-text`, body: { query: [""], limit: 10 } },
    { method: "POST", path: `/v1/search/${name}/bm25`, body: { query: "", limit: 10 } },
    { method: "POST", path: `/v1/search/${name}/hybrid`, body: { query: "", alpha: 0.5, limit: 10 } },
    { method: "POST", path: `/v1/aggregate/${name}`, body: {} },
    { method: "GET", path: `/v1/schema/${name}/tenants` },
    { method: "GET", path: `/v1/schema/${name}/shards` },
  ];
}

export function restRoutes(classes: readonly ClassRecord[]): RouteSuggestion[] {
  return [...GENERAL_ROUTES, ...classes.flatMap((cls) => classRoutes(cls.class))];
}

// How many suggestions the list shows at once.
export const SHOWN_SUGGESTIONS = 12;

// Routes that begin with the typed text first, then those that contain it; case does not matter.
export function matchRoutes(routes: readonly RouteSuggestion[], typed: string): RouteSuggestion[] {
  const needle = typed.toLowerCase();
  const starting = routes.filter((route) => route.path.toLowerCase().startsWith(needle));
  const containing = routes.filter(
    (route) => !route.path.toLowerCase().startsWith(needle) && route.path.toLowerCase().includes(needle),
  );
  return [...starting, ...containing].slice(0, SHOWN_SUGGESTIONS);
}

export const ADDITIONAL_FIELDS: readonly string[] = [
  "id",
  "distance",
  "certainty",
  "score",
  "explainScore",
  "vector",
  "creationTimeUnix",
  "lastUpdateTimeUnix",
];

// Words are offered from two letters on.
export const MIN_WORD = 2;

export interface WordCompletion {
  // Where the word being typed begins.
  from: number;
  words: string[];
}

// The selection sets that enclose the end of `text`, outermost first, each named by the word before its
// brace ("" when none); null when the text ends inside a string or a comment.
function enclosingSets(text: string): string[] | null {
  const sets: string[] = [];
  let lastWord = "";
  let parens = 0;
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === '"') {
      const end = text.indexOf('"', i + 1);
      if (end < 0) return null;
      i = end + 1;
    } else if (c === "#") {
      const end = text.indexOf("\n", i);
      if (end < 0) return null;
      i = end + 1;
    } else if (c === "(") {
      parens++;
      i++;
    } else if (c === ")") {
      parens = Math.max(0, parens - 1);
      i++;
    } else if (/[A-Za-z_]/.test(c)) {
      const word = /^[A-Za-z_][A-Za-z0-9_]*/.exec(text.slice(i))![0];
      if (parens === 0) lastWord = word;
      i += word.length;
    } else {
      if (parens === 0 && c === "{") {
        sets.push(lastWord);
        lastWord = "";
      } else if (parens === 0 && c === "}") {
        sets.pop();
        lastWord = "";
      }
      i++;
    }
  }
  return sets;
}

// The words that fit where the caret is: inside _additional its fields, inside a class's selection
// set the class's properties and _additional, elsewhere the class names.
export function graphqlCompletion(text: string, caret: number, classes: readonly ClassRecord[]): WordCompletion | null {
  const before = text.slice(0, caret);
  const typed = /[A-Za-z_][A-Za-z0-9_]*$/.exec(before)?.[0] ?? "";
  if (typed.length < MIN_WORD) return null;
  const from = caret - typed.length;
  const sets = enclosingSets(text.slice(0, from));
  if (sets === null) return null;
  const owner = sets.at(-1) ?? "";
  const cls = classes.find((candidate) => candidate.class === owner);
  const candidates =
    owner === "_additional"
      ? ADDITIONAL_FIELDS
      : cls
        ? [...(cls.properties ?? []).map((property) => property.name), "_additional"]
        : classes.map((candidate) => candidate.class);
  const needle = typed.toLowerCase();
  const words = candidates.filter((word) => word.toLowerCase().startsWith(needle) && word !== typed);
  return words.length === 0 ? null : { from, words: words.slice(0, SHOWN_SUGGESTIONS) };
}

// The text with the word in place of the one at the caret (also its part after the caret), and the
// caret after it.
export function acceptWord(text: string, completion: WordCompletion, caret: number, word: string) {
  const rest = /^[A-Za-z0-9_]*/.exec(text.slice(caret))![0];
  return {
    text: text.slice(0, completion.from) + word + text.slice(caret + rest.length),
    caret: completion.from + word.length,
  };
}
