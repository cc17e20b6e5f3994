// Dates in filters are read as Go's time.Parse(time.RFC3339, …) reads them, and refused in its words.

const LAYOUT = "2006-01-02T15:04:05Z07:00";

// The layout's elements in order: digits of a fixed width, or a literal.
const ELEMENTS: Array<{ layout: string; digits?: number; max?: number }> = [
  { layout: "2006", digits: 4 },
  { layout: "-" },
  { layout: "01", digits: 2, max: 12 },
  { layout: "-" },
  { layout: "02", digits: 2, max: 31 },
  { layout: "T" },
  { layout: "15", digits: 2, max: 23 },
  { layout: ":" },
  { layout: "04", digits: 2, max: 59 },
  { layout: ":" },
  { layout: "05", digits: 2, max: 59 },
];

const RANGE_NAMES: Record<string, string> = { "01": "month", "02": "day", "15": "hour", "04": "minute", "05": "second" };

/** Why Go refuses `text` as an RFC 3339 time, in its words; null when it is one. */
export function rfc3339Refusal(text: string): string | null {
  const fail = (rest: string, element: string) => `parsing time ${JSON.stringify(text)} as "${LAYOUT}": cannot parse ${JSON.stringify(rest)} as ${JSON.stringify(element)}`;
  let rest = text;
  for (const el of ELEMENTS) {
    if (el.digits) {
      const digits = rest.slice(0, el.digits);
      if (!new RegExp(`^\\d{${el.digits}}$`).test(digits)) return fail(rest, el.layout);
      const n = Number(digits);
      if (el.max !== undefined && (n > el.max || (n === 0 && (el.layout === "01" || el.layout === "02")))) {
        return `parsing time ${JSON.stringify(text)}: ${RANGE_NAMES[el.layout]} out of range`;
      }
      rest = rest.slice(el.digits);
    } else {
      if (!rest.startsWith(el.layout)) return fail(rest, el.layout);
      rest = rest.slice(el.layout.length);
    }
  }
  rest = rest.replace(/^[.,]\d+/, "");
  if (rest === "Z" || /^[+-]\d\d:\d\d$/.test(rest)) return null;
  return fail(rest, "Z07:00");
}
