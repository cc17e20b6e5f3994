// Every JSON text put into an editor or a result block: two blanks per level, one member or element
// per line, empty containers as {} and [], non-ASCII characters as they are. Request bodies are compact.
//
// Written without recursion and with the indentation bounded: the engines' own JSON.stringify recurses
// (a few thousand levels exhaust the stack) and indents every line by its depth, so that a deep nesting
// costs time and memory with the square of its depth. Levels below INDENTED_LEVELS are written on one line,
// as compactJson writes them; everything above reads as JSON.stringify(value, null, 2) writes it.
export const INDENTED_LEVELS = 32;

export function prettyJson(value: unknown): string {
  return writeJson(value, INDENTED_LEVELS) ?? "";
}

export function compactJson(value: unknown): string {
  return writeJson(value, -1) ?? "";
}

interface Frame {
  container: object;
  keys: string[] | undefined; // undefined for an array
  next: number;
  wrote: boolean;
  depth: number;
}

// The value JSON.stringify would write for a member or element `key`: after its toJSON, when it has one.
function prepared(key: string, value: unknown): unknown {
  if (typeof value === "object" && value !== null) {
    const toJSON = (value as { toJSON?: unknown }).toJSON;
    if (typeof toJSON === "function") return toJSON.call(value, key);
  }
  return value;
}

function skipped(value: unknown): boolean {
  return value === undefined || typeof value === "function" || typeof value === "symbol";
}

function isContainer(value: unknown): value is object {
  return (
    typeof value === "object" &&
    value !== null &&
    !(value instanceof Number || value instanceof String || value instanceof Boolean)
  );
}

// Undefined where JSON.stringify gives undefined (a function, say); throws where it throws (a cycle, a
// BigInt).
function writeJson(root: unknown, indentedLevels: number): string | undefined {
  const top = prepared("", root);
  if (skipped(top)) return undefined;
  const out: string[] = [];
  const stack: Frame[] = [];
  const open = new Set<object>();
  const lineAt = (depth: number) => "\n" + "  ".repeat(depth);

  const begin = (value: unknown, depth: number) => {
    if (!isContainer(value)) {
      out.push(JSON.stringify(value));
      return;
    }
    if (open.has(value)) throw new TypeError("Converting circular structure to JSON");
    open.add(value);
    const keys = Array.isArray(value) ? undefined : Object.keys(value);
    out.push(keys ? "{" : "[");
    stack.push({ container: value, keys, next: 0, wrote: false, depth });
  };

  begin(top, 0);
  while (stack.length > 0) {
    const frame = stack[stack.length - 1];
    const inner = frame.depth + 1;
    const spread = inner <= indentedLevels;
    const separator = (frame.wrote ? "," : "") + (spread ? lineAt(inner) : "");
    const record = frame.container as Record<string, unknown>;
    let child: unknown = undefined;
    let found = false;
    if (frame.keys === undefined) {
      const items = frame.container as unknown[];
      if (frame.next < items.length) {
        const index = frame.next++;
        child = prepared(String(index), items[index]);
        if (skipped(child)) child = null;
        out.push(separator);
        found = true;
      }
    } else {
      while (!found && frame.next < frame.keys.length) {
        const key = frame.keys[frame.next++];
        child = prepared(key, record[key]);
        if (skipped(child)) continue;
        out.push(separator, JSON.stringify(key), spread ? ": " : ":");
        found = true;
      }
    }
    if (found) {
      frame.wrote = true;
      begin(child, inner);
      continue;
    }
    stack.pop();
    open.delete(frame.container);
    out.push(frame.wrote && spread ? lineAt(frame.depth) : "", frame.keys ? "}" : "]");
  }
  return out.join("");
}
