// GraphQL lexer with the error texts of the Go GraphQL library Weaviate uses.

export type TokenKind =
  | "EOF" | "!" | "$" | "&" | "(" | ")" | "..." | ":" | "=" | "@" | "[" | "]" | "{" | "|" | "}"
  | "Name" | "Int" | "Float" | "String" | "BlockString";

export interface Token {
  kind: TokenKind;
  start: number;
  end: number;
  value: string;
}

export interface SourceLocation {
  line: number;
  column: number;
}

export class GraphQLSyntaxError extends Error {
  constructor(
    message: string,
    readonly location: SourceLocation,
  ) {
    super(message);
  }
}

// Line starts of the last document located in, so that a query with many errors is scanned once.
let lineCache: { body: string; starts: number[] } | undefined;

/** Line and column (both from 1) of a character position. */
export function locate(body: string, position: number): SourceLocation {
  if (lineCache?.body !== body) {
    const starts = [0];
    const re = /\r\n|[\n\r]/g;
    let m: RegExpExecArray | null;
    while ((m = re.exec(body))) starts.push(m.index + m[0].length);
    lineCache = { body, starts };
  }
  const starts = lineCache.starts;
  let lo = 0;
  let hi = starts.length - 1;
  // The last line start at or before the position (a break counts for the line it ends).
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= position) lo = mid;
    else hi = mid - 1;
  }
  return { line: lo + 1, column: position + 1 - starts[lo] };
}

function printLine(line: string): string {
  // Control characters are shown escaped so that the excerpt stays on one line.
  return line.replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, "0").toUpperCase()}`);
}

function highlight(body: string, loc: SourceLocation): string {
  const lines = body.split(/\r\n|[\n\r]/);
  const next = String(loc.line + 1);
  const pad = (s: string) => s.padStart(next.length, " ");
  let out = "";
  if (loc.line >= 2) out += `${pad(String(loc.line - 1))}: ${printLine(lines[loc.line - 2])}\n`;
  out += `${pad(String(loc.line))}: ${printLine(lines[loc.line - 1] ?? "")}\n`;
  out += " ".repeat(1 + next.length + loc.column) + "^\n";
  if (loc.line < lines.length) out += `${pad(next)}: ${printLine(lines[loc.line])}\n`;
  return out;
}

export function syntaxError(body: string, position: number, description: string): GraphQLSyntaxError {
  const loc = locate(body, position);
  return new GraphQLSyntaxError(`Syntax Error GraphQL request (${loc.line}:${loc.column}) ${description}\n\n${highlight(body, loc)}`, loc);
}

function printCharCode(code: number): string {
  if (Number.isNaN(code) || code < 0) return "<EOF>";
  if (code >= 0x20 && code < 0x7f) return `"${String.fromCharCode(code)}"`;
  return `"\\u${code.toString(16).toUpperCase().padStart(4, "0")}"`;
}

function unexpectedCharacterMessage(code: number): string {
  if (code < 0x20 && code !== 0x09 && code !== 0x0a && code !== 0x0d) return `Invalid character ${printCharCode(code)}`;
  if (code === 39) return `Unexpected single quote character ('), did you mean to use a double quote (")?`;
  return `Cannot parse the unexpected character ${printCharCode(code)}.`;
}

const PUNCTUATORS: Record<string, TokenKind> = {
  "!": "!", $: "$", "&": "&", "(": "(", ")": ")", ":": ":", "=": "=", "@": "@", "[": "[", "]": "]", "{": "{", "|": "|", "}": "}",
};

function isNameStart(c: number): boolean {
  return c === 95 || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}
function isNameChar(c: number): boolean {
  return isNameStart(c) || (c >= 48 && c <= 57);
}

/** Removes common indentation and blank first/last lines of a block string. */
function blockStringValue(raw: string): string {
  const lines = raw.split(/\r\n|[\n\r]/);
  let common: number | null = null;
  for (let i = 1; i < lines.length; i++) {
    const line = lines[i];
    const indent = line.length - line.replace(/^[ \t]*/, "").length;
    if (indent < line.length && (common === null || indent < common)) common = indent;
  }
  if (common) for (let i = 1; i < lines.length; i++) lines[i] = lines[i].slice(common);
  while (lines.length && lines[0].trim() === "") lines.shift();
  while (lines.length && lines[lines.length - 1].trim() === "") lines.pop();
  return lines.join("\n");
}

export class Lexer {
  private pos = 0;
  constructor(readonly body: string) {}

  /** Reads the next token after whitespace, commas and comments. */
  next(): Token {
    const body = this.body;
    let p = this.pos;
    for (;;) {
      const c = body.charCodeAt(p);
      if (c === 0xfeff || c === 0x20 || c === 0x09 || c === 0x2c || c === 0x0a || c === 0x0d) p++;
      else if (c === 0x23) {
        while (p < body.length && body.charCodeAt(p) !== 0x0a && body.charCodeAt(p) !== 0x0d) p++;
      } else break;
    }
    if (p >= body.length) {
      this.pos = p;
      return { kind: "EOF", start: p, end: p, value: "" };
    }
    const c = body.charCodeAt(p);
    const ch = body[p];
    let token: Token;
    if (PUNCTUATORS[ch]) token = { kind: PUNCTUATORS[ch], start: p, end: p + 1, value: "" };
    else if (ch === "." && body[p + 1] === "." && body[p + 2] === ".") token = { kind: "...", start: p, end: p + 3, value: "" };
    else if (isNameStart(c)) {
      let e = p + 1;
      while (e < body.length && isNameChar(body.charCodeAt(e))) e++;
      token = { kind: "Name", start: p, end: e, value: body.slice(p, e) };
    } else if (c === 45 || (c >= 48 && c <= 57)) token = this.readNumber(p);
    else if (ch === '"') token = body.startsWith('"""', p) ? this.readBlockString(p) : this.readString(p);
    else throw syntaxError(body, p, unexpectedCharacterMessage(c));
    this.pos = token.end;
    return token;
  }

  private readDigits(p: number): number {
    const body = this.body;
    const c = p < body.length ? body.charCodeAt(p) : NaN;
    if (c >= 48 && c <= 57) {
      let e = p + 1;
      while (e < body.length && body.charCodeAt(e) >= 48 && body.charCodeAt(e) <= 57) e++;
      return e;
    }
    throw syntaxError(body, p, `Invalid number, expected digit but got: ${printCharCode(c)}.`);
  }

  private readNumber(start: number): Token {
    const body = this.body;
    let p = start;
    let isFloat = false;
    if (body[p] === "-") p++;
    if (body[p] === "0") {
      p++;
      const c = body.charCodeAt(p);
      if (c >= 48 && c <= 57) throw syntaxError(body, p, `Invalid number, unexpected digit after 0: ${printCharCode(c)}.`);
    } else p = this.readDigits(p);
    if (body[p] === ".") {
      isFloat = true;
      p = this.readDigits(p + 1);
    }
    if (body[p] === "e" || body[p] === "E") {
      isFloat = true;
      p++;
      if (body[p] === "+" || body[p] === "-") p++;
      p = this.readDigits(p);
    }
    return { kind: isFloat ? "Float" : "Int", start, end: p, value: body.slice(start, p) };
  }

  private readString(start: number): Token {
    const body = this.body;
    let p = start + 1;
    let chunk = p;
    let value = "";
    while (p < body.length) {
      const c = body.charCodeAt(p);
      if (c === 0x0a || c === 0x0d || c === 0x22) break;
      if (c < 0x20 && c !== 0x09) throw syntaxError(body, p, `Invalid character within String: ${printCharCode(c)}.`);
      if (c === 0x5c) {
        value += body.slice(chunk, p);
        const e = body[p + 1];
        const simple: Record<string, string> = { '"': '"', "/": "/", "\\": "\\", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };
        if (e !== undefined && simple[e] !== undefined) {
          value += simple[e];
          p += 2;
        } else if (e === "u") {
          const hex = body.slice(p + 2, p + 6);
          if (!/^[0-9a-fA-F]{4}$/.test(hex)) throw syntaxError(body, p, `Invalid character escape sequence: \\u${hex}.`);
          value += String.fromCharCode(parseInt(hex, 16));
          p += 6;
        } else {
          throw syntaxError(body, p, `Invalid character escape sequence: \\${e ?? ""}.`);
        }
        chunk = p;
        continue;
      }
      p++;
    }
    if (body.charCodeAt(p) !== 0x22) throw syntaxError(body, p, "Unterminated string.");
    value += body.slice(chunk, p);
    return { kind: "String", start, end: p + 1, value };
  }

  private readBlockString(start: number): Token {
    const body = this.body;
    let p = start + 3;
    let raw = "";
    let chunk = p;
    while (p < body.length) {
      if (body.startsWith('"""', p)) {
        raw += body.slice(chunk, p);
        return { kind: "BlockString", start, end: p + 3, value: blockStringValue(raw) };
      }
      const c = body.charCodeAt(p);
      if (c < 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) throw syntaxError(body, p, `Invalid character within String: ${printCharCode(c)}.`);
      if (body.startsWith('\\"""', p)) {
        raw += body.slice(chunk, p) + '"""';
        p += 4;
        chunk = p;
        continue;
      }
      p++;
    }
    throw syntaxError(body, p, "Unterminated string.");
  }
}
