// Edits of a text as small records, for an undo history that does not keep whole copies of a large text.

// At offset `at`, the text `removed` was replaced by `inserted`.
export interface TextEdit {
  at: number;
  removed: string;
  inserted: string;
}

// The one stretch in which `after` differs from `before` (their common start and end left out), placed
// `offset` characters into the whole text; none when they are equal.
export function diffText(before: string, after: string, offset = 0): TextEdit | null {
  if (before === after) return null;
  const shorter = Math.min(before.length, after.length);
  let start = 0;
  while (start < shorter && before.charCodeAt(start) === after.charCodeAt(start)) start++;
  let end = 0;
  while (end < shorter - start && before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)) end++;
  return {
    at: offset + start,
    removed: before.slice(start, before.length - end),
    inserted: after.slice(start, after.length - end),
  };
}

export function applyEdit(text: string, edit: TextEdit): string {
  return text.slice(0, edit.at) + edit.inserted + text.slice(edit.at + edit.removed.length);
}

// The edit that takes the text back.
export function invertEdit(edit: TextEdit): TextEdit {
  return { at: edit.at, removed: edit.inserted, inserted: edit.removed };
}
