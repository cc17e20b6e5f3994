// A spreadsheet that opens a CSV file runs a cell beginning with "=", "+", "-", "@", a tab or a carriage
// return as a formula, so a hostile server's text could compute or fetch when clicked. Such a text cell
// is written with one leading "'" (which the spreadsheet shows as text); so is one that already begins
// with quotes before such a character, so that reading removes exactly the one quote writing added.
const FORMULA_START = /^'*[=+\-@\t\r]/;
const APOSTROPHE = 0x27;

export function guardedCell(text: string): string {
  return FORMULA_START.test(text) ? "'" + text : text;
}

export function unguardedCell(text: string): string {
  return text.charCodeAt(0) === APOSTROPHE && FORMULA_START.test(text.slice(1)) ? text.slice(1) : text;
}
