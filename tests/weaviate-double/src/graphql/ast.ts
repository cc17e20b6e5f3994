// The GraphQL document tree the parser builds (executable definitions only).

export interface Node {
  /** Character position where the node starts. */
  loc: number;
}

export type Value =
  | (Node & { kind: "Variable"; name: string })
  | (Node & { kind: "Int"; value: string })
  | (Node & { kind: "Float"; value: string })
  | (Node & { kind: "String"; value: string; block: boolean })
  | (Node & { kind: "Boolean"; value: boolean })
  | (Node & { kind: "Null" })
  | (Node & { kind: "Enum"; value: string })
  | (Node & { kind: "List"; values: Value[] })
  | (Node & { kind: "Object"; fields: ObjectField[] });

export interface ObjectField extends Node {
  name: string;
  value: Value;
}

export interface Argument extends Node {
  name: string;
  value: Value;
}

export interface Directive extends Node {
  name: string;
  arguments: Argument[];
}

export interface Field extends Node {
  kind: "Field";
  alias?: string;
  name: string;
  arguments: Argument[];
  directives: Directive[];
  selectionSet?: SelectionSet;
}

export interface FragmentSpread extends Node {
  kind: "FragmentSpread";
  name: string;
  directives: Directive[];
}

export interface InlineFragment extends Node {
  kind: "InlineFragment";
  typeCondition?: string;
  directives: Directive[];
  selectionSet: SelectionSet;
}

export type Selection = Field | FragmentSpread | InlineFragment;

export interface SelectionSet extends Node {
  selections: Selection[];
}

export type TypeRef = (Node & { kind: "Named"; name: string }) | (Node & { kind: "List"; of: TypeRef }) | (Node & { kind: "NonNull"; of: TypeRef });

export interface VariableDefinition extends Node {
  name: string;
  type: TypeRef;
  defaultValue?: Value;
}

export interface OperationDefinition extends Node {
  kind: "Operation";
  operation: "query" | "mutation" | "subscription";
  name?: string;
  variableDefinitions: VariableDefinition[];
  directives: Directive[];
  selectionSet: SelectionSet;
}

export interface FragmentDefinition extends Node {
  kind: "Fragment";
  name: string;
  typeCondition: string;
  directives: Directive[];
  selectionSet: SelectionSet;
}

export type Definition = OperationDefinition | FragmentDefinition;

export interface Document {
  definitions: Definition[];
}

export function typeRefText(t: TypeRef): string {
  if (t.kind === "Named") return t.name;
  if (t.kind === "List") return `[${typeRefText(t.of)}]`;
  return `${typeRefText(t.of)}!`;
}

/** A value as the GraphQL printer writes it in error messages. */
export function printValue(v: Value): string {
  switch (v.kind) {
    case "Variable":
      return `$${v.name}`;
    case "Int":
    case "Float":
      return v.value;
    case "String":
      return goQuote(v.value);
    case "Boolean":
      return String(v.value);
    case "Null":
      return "null";
    case "Enum":
      return v.value;
    case "List":
      return `[${v.values.map(printValue).join(", ")}]`;
    case "Object":
      return `{${v.fields.map((f) => `${f.name}: ${printValue(f.value)}`).join(", ")}}`;
  }
}

/** Go's %q for a string (the printer quotes string values with it). */
export function goQuote(s: string): string {
  let out = '"';
  for (const ch of s) {
    const c = ch.codePointAt(0)!;
    if (ch === '"') out += '\\"';
    else if (ch === "\\") out += "\\\\";
    else if (c === 7) out += "\\a";
    else if (c === 8) out += "\\b";
    else if (c === 12) out += "\\f";
    else if (c === 10) out += "\\n";
    else if (c === 13) out += "\\r";
    else if (c === 9) out += "\\t";
    else if (c === 11) out += "\\v";
    else if (c < 0x20 || c === 0x7f) out += `\\x${c.toString(16).padStart(2, "0")}`;
    else if (c >= 0x80 && c < 0xa0) out += `\\u${c.toString(16).padStart(4, "0")}`;
    else out += ch;
  }
  return out + '"';
}
