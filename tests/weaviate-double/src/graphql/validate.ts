// Validation of a GraphQL document against the derived schema, with the rule messages of the Go GraphQL
// library (unknown fields and arguments with suggestions, leaf selections, argument value types,
// fragments, variables, conflicting fields).

import { Argument, Directive, Document, Field, FragmentDefinition, OperationDefinition, SelectionSet, TypeRef, Value, printValue, typeRefText } from "./ast.js";
import { SourceLocation, locate } from "./lexer.js";
import { own } from "../own.js";
import { GType, GraphQLSchema, InputObjectType, ObjectType, SCALARS, ScalarType, UnionType, namedType, typeName } from "./types.js";

export interface GqlError {
  message: string;
  locations: SourceLocation[];
  path: Array<string | number> | null;
}

/** The Go library's Damerau-Levenshtein distance (case-sensitive). */
function lexicalDistance(a: string, b: string): number {
  const d: number[][] = [];
  for (let i = 0; i <= a.length; i++) d[i] = [i];
  for (let k = 1; k <= b.length; k++) d[0][k] = k;
  for (let i = 1; i <= a.length; i++) {
    for (let k = 1; k <= b.length; k++) {
      const cost = a[i - 1] === b[k - 1] ? 0 : 1;
      d[i][k] = Math.min(d[i - 1][k] + 1, d[i][k - 1] + 1, d[i - 1][k - 1] + cost);
      if (i > 1 && k > 1 && a[i - 1] === b[k - 2] && a[i - 2] === b[k - 1]) d[i][k] = Math.min(d[i][k], d[i - 2][k - 2] + cost);
    }
  }
  return d[a.length][b.length];
}

export function suggestionList(input: string, options: string[]): string[] {
  const inputThreshold = Math.floor(input.length / 2);
  const scored: Array<{ name: string; dist: number }> = [];
  for (const opt of options) {
    const dist = lexicalDistance(input, opt);
    const threshold = Math.max(inputThreshold, Math.floor(opt.length / 2), 1);
    if (dist <= threshold) scored.push({ name: opt, dist });
  }
  return scored.sort((x, y) => x.dist - y.dist).map((s) => s.name);
}

export function quotedOrList(items: string[]): string {
  const selected = items.slice(0, 5).map((s) => `"${s}"`);
  if (selected.length === 1) return selected[0];
  if (selected.length === 2) return `${selected[0]} or ${selected[1]}`;
  return selected.slice(0, -1).join(", ") + ", or " + selected[selected.length - 1];
}

type Composite = ObjectType | UnionType;

function isComposite(t: GType | undefined): t is Composite {
  return !!t && (t.kind === "object" || t.kind === "union");
}

const INT_MIN = -2147483648;
const INT_MAX = 2147483647;

/** Checks a literal against an input type; returns the Go library's messages (empty when valid). */
export function literalMessages(type: GType, value: Value | undefined): string[] {
  if (type.kind === "nonnull") {
    if (!value || value.kind === "Null") {
      const inner = typeName(type.of);
      return [inner ? `Expected "${inner}!", found null.` : "Expected non-null value, found null."];
    }
    return literalMessages(type.of, value);
  }
  if (!value || value.kind === "Null" || value.kind === "Variable") return [];
  if (type.kind === "list") {
    if (value.kind === "List") {
      const out: string[] = [];
      for (const v of value.values) literalMessages(type.of, v).forEach((m, idx) => out.push(`In element #${idx + 1}: ${m}`));
      return out;
    }
    return literalMessages(type.of, value);
  }
  if (type.kind === "input") {
    if (value.kind !== "Object") return [`Expected "${type.name}", found not an object.`];
    const fields = type.fields();
    const out: string[] = [];
    const given = new Map(value.fields.map((f) => [f.name, f]));
    for (const f of value.fields) if (!own(fields, f.name)) out.push(`In field "${f.name}": Unknown field.`);
    for (const [name, def] of Object.entries(fields)) {
      for (const m of literalMessages(def.type, given.get(name)?.value)) out.push(`In field "${name}": ${m}`);
    }
    return out;
  }
  const bad = [`Expected type "${typeName(type)}", found ${printValue(value)}.`];
  if (type.kind === "enum") return value.kind === "Enum" && type.values.includes(value.value) ? [] : bad;
  if (type.kind !== "scalar") return bad;
  if (type.orList) {
    const base: ScalarType = { kind: "scalar", name: type.name };
    const fits = (v: Value) => v.kind === "Variable" || (type.name === "Int" ? v.kind === "Int" : literalMessages(base, v).length === 0);
    return (value.kind === "List" ? value.values.every(fits) : fits(value)) ? [] : bad;
  }
  switch (type.name) {
    case "Int":
      return value.kind === "Int" && Number(value.value) >= INT_MIN && Number(value.value) <= INT_MAX ? [] : bad;
    case "Float":
      return value.kind === "Int" || value.kind === "Float" ? [] : bad;
    case "String":
      return value.kind === "String" ? [] : bad;
    case "Boolean":
      return value.kind === "Boolean" ? [] : bad;
    case "ID":
      return value.kind === "String" || value.kind === "Int" ? [] : bad;
  }
  return bad;
}

const DIRECTIVES: Record<string, Record<string, GType>> = {
  include: { if: { kind: "nonnull", of: SCALARS.Boolean } },
  skip: { if: { kind: "nonnull", of: SCALARS.Boolean } },
};

function variablesIn(value: Value, out: Set<string>): void {
  if (value.kind === "Variable") out.add(value.name);
  else if (value.kind === "List") value.values.forEach((v) => variablesIn(v, out));
  else if (value.kind === "Object") value.fields.forEach((f) => variablesIn(f.value, out));
}

export function validate(schema: GraphQLSchema, doc: Document, body: string): GqlError[] {
  const errors: GqlError[] = [];
  const report = (message: string, positions: number[]) => errors.push({ message, locations: positions.map((p) => locate(body, p)), path: null });
  const operations = doc.definitions.filter((d): d is OperationDefinition => d.kind === "Operation");
  const fragments = new Map<string, FragmentDefinition>();

  // Operations: names, lone anonymous.
  const opNames = new Map<string, OperationDefinition>();
  for (const op of operations) {
    if (!op.name && operations.length > 1) report("This anonymous operation must be the only defined operation.", [op.loc]);
    if (op.name) {
      const prev = opNames.get(op.name);
      if (prev) report(`There can only be one operation named "${op.name}".`, [prev.loc, op.loc]);
      else opNames.set(op.name, op);
    }
  }
  for (const d of doc.definitions) {
    if (d.kind !== "Fragment") continue;
    const prev = fragments.get(d.name);
    if (prev) report(`There can only be one fragment named "${d.name}".`, [prev.loc, d.loc]);
    else fragments.set(d.name, d);
  }

  const lookupType = (name: string): GType | undefined => {
    const scalar = own(SCALARS, name);
    if (scalar) return scalar;
    if (name === schema.query.name) return schema.query;
    const root = schema.query.fields();
    for (const rootField of Object.values(root)) {
      const t = namedType(rootField.type);
      if (t.kind === "object" && t.name === name) return t;
    }
    if (schema.db.get(name)?.def.class === name && (schema.db.get(name)!.def.properties ?? []).length) return schema.classType(name);
    return undefined;
  };

  const checkDirectives = (directives: Directive[]) => {
    for (const d of directives) {
      const known = own(DIRECTIVES, d.name);
      if (!known) {
        report(`Unknown directive "${d.name}".`, [d.loc]);
        continue;
      }
      checkArguments(d.arguments, known, (a) => `Unknown argument "${a}" on directive "@${d.name}".`);
      for (const [name, type] of Object.entries(known)) {
        if (type.kind === "nonnull" && !d.arguments.some((a) => a.name === name)) {
          report(`Directive "@${d.name}" argument "${name}" of type "${typeName(type)}" is required but not provided.`, [d.loc]);
        }
      }
    }
  };

  const checkArguments = (args: Argument[], defs: Record<string, GType>, unknownMessage: (name: string) => string) => {
    const seen = new Map<string, Argument>();
    for (const a of args) {
      const prev = seen.get(a.name);
      if (prev) report(`There can be only one argument named "${a.name}".`, [prev.loc, a.loc]);
      seen.set(a.name, a);
      const type = own(defs, a.name);
      if (!type) {
        const suggestions = suggestionList(a.name, Object.keys(defs));
        report(unknownMessage(a.name) + (suggestions.length ? ` Did you mean ${quotedOrList(suggestions)}?` : ""), [a.loc]);
        continue;
      }
      const messages = literalMessages(type, a.value);
      if (messages.length) report(`Argument "${a.name}" has invalid value ${printValue(a.value)}.\n${messages.join("\n")}`, [a.value.loc]);
    }
  };

  const visitSelectionSet = (set: SelectionSet, parent: Composite | undefined) => {
    // Conflicting fields with one response name (aliases included) in this selection set.
    const byKey = new Map<string, Field>();
    const flat = (s: SelectionSet, into: Field[]) => {
      for (const sel of s.selections) {
        if (sel.kind === "Field") into.push(sel);
        else if (sel.kind === "InlineFragment") flat(sel.selectionSet, into);
      }
      return into;
    };
    for (const f of flat(set, [])) {
      const key = f.alias ?? f.name;
      const prev = byKey.get(key);
      if (!prev) {
        byKey.set(key, f);
        continue;
      }
      if (prev.name !== f.name) {
        report(`Fields "${key}" conflict because ${prev.name} and ${f.name} are different fields. Use different aliases on the fields to fetch both if this was intentional.`, [prev.loc, f.loc]);
      } else if (argsText(prev.arguments) !== argsText(f.arguments)) {
        report(`Fields "${key}" conflict because they have differing arguments. Use different aliases on the fields to fetch both if this was intentional.`, [prev.loc, f.loc]);
      }
    }
    for (const sel of set.selections) {
      checkDirectives(sel.directives);
      if (sel.kind === "Field") visitField(sel, parent);
      else if (sel.kind === "InlineFragment") {
        let t: Composite | undefined = parent;
        if (sel.typeCondition) {
          const cond = lookupType(sel.typeCondition);
          if (!cond) {
            report(`Unknown type "${sel.typeCondition}".`, [sel.loc]);
            t = undefined;
          } else if (!isComposite(cond)) {
            report(`Fragment cannot condition on non composite type "${sel.typeCondition}".`, [sel.loc]);
            t = undefined;
          } else {
            if (parent && !possible(parent, cond)) {
              report(`Fragment cannot be spread here as objects of type "${parent.name}" can never be of type "${cond.name}".`, [sel.loc]);
            }
            t = cond;
          }
        }
        visitSelectionSet(sel.selectionSet, t);
      } else {
        const frag = fragments.get(sel.name);
        if (!frag) report(`Unknown fragment "${sel.name}".`, [sel.loc]);
        else {
          const cond = lookupType(frag.typeCondition);
          if (parent && isComposite(cond) && !possible(parent, cond)) {
            report(`Fragment "${sel.name}" cannot be spread here as objects of type "${parent.name}" can never be of type "${cond.name}".`, [sel.loc]);
          }
        }
      }
    }
  };

  const possible = (parent: Composite, cond: Composite): boolean => {
    const members = (t: Composite) => (t.kind === "union" ? t.types().map((x) => x.name) : [t.name]);
    const a = members(parent);
    return members(cond).some((m) => a.includes(m));
  };

  const visitField = (field: Field, parent: Composite | undefined) => {
    if (field.name === "__typename") {
      if (field.selectionSet) report(`Field "__typename" must not have a selection since type "String!" has no subfields.`, [field.loc]);
      return;
    }
    if (!parent) {
      if (field.selectionSet) visitSelectionSet(field.selectionSet, undefined);
      return;
    }
    const def = parent.kind === "object" ? own(parent.fields(), field.name) : undefined;
    if (!def) {
      let message = `Cannot query field "${field.name}" on type "${parent.name}".`;
      if (parent.kind === "union") {
        const types = parent.types().filter((t) => own(t.fields(), field.name)).map((t) => t.name);
        if (types.length) message += ` Did you mean to use an inline fragment on ${quotedOrList(types)}?`;
      } else {
        const suggestions = suggestionList(field.name, Object.keys(parent.fields()));
        if (suggestions.length) message += ` Did you mean ${quotedOrList(suggestions)}?`;
      }
      report(message, [field.loc]);
      if (field.selectionSet) visitSelectionSet(field.selectionSet, undefined);
      return;
    }
    const named = namedType(def.type);
    if (isComposite(named) && !field.selectionSet) {
      report(`Field "${field.name}" of type "${typeName(def.type)}" must have a sub selection.`, [field.loc]);
    } else if (!isComposite(named) && field.selectionSet) {
      report(`Field "${field.name}" must not have a selection since type "${typeName(def.type)}" has no subfields.`, [field.selectionSet.loc]);
    }
    const argTypes = Object.fromEntries(Object.entries(def.args).map(([k, v]) => [k, v.type]));
    checkArguments(field.arguments, argTypes, (a) => `Unknown argument "${a}" on field "${field.name}" of type "${parent.name}".`);
    if (field.selectionSet) visitSelectionSet(field.selectionSet, isComposite(named) ? named : undefined);
    for (const [name, a] of Object.entries(def.args)) {
      if (a.type.kind === "nonnull" && !field.arguments.some((x) => x.name === name)) {
        report(`Field "${field.name}" argument "${name}" of type "${typeName(a.type)}" is required but not provided.`, [field.loc]);
      }
    }
  };

  const argsText = (args: Argument[]) =>
    args
      .map((a) => `${a.name}:${printValue(a.value)}`)
      .sort()
      .join(",");

  for (const op of operations) {
    checkDirectives(op.directives);
    for (const v of op.variableDefinitions) {
      const base = baseTypeName(v.type);
      const t = lookupType(base);
      if (!t) report(`Unknown type "${base}".`, [v.type.loc]);
      else if (t.kind !== "scalar" && t.kind !== "enum") report(`Variable "$${v.name}" cannot be non-input type "${typeRefText(v.type)}".`, [v.type.loc]);
    }
    visitSelectionSet(op.selectionSet, op.operation === "query" ? schema.query : undefined);
    // Variables: defined and used, following fragment spreads.
    const used = new Set<string>();
    const usedAt = new Map<string, number>();
    const seenFragments = new Set<string>();
    const collect = (set: SelectionSet) => {
      for (const sel of set.selections) {
        const dirArgs = sel.directives.flatMap((d) => d.arguments);
        if (sel.kind === "Field") {
          for (const a of [...sel.arguments, ...dirArgs]) {
            const found = new Set<string>();
            variablesIn(a.value, found);
            for (const n of found) {
              used.add(n);
              if (!usedAt.has(n)) usedAt.set(n, a.value.loc);
            }
          }
          if (sel.selectionSet) collect(sel.selectionSet);
        } else if (sel.kind === "InlineFragment") collect(sel.selectionSet);
        else if (!seenFragments.has(sel.name)) {
          seenFragments.add(sel.name);
          const frag = fragments.get(sel.name);
          if (frag) collect(frag.selectionSet);
        }
      }
    };
    collect(op.selectionSet);
    const defined = new Set(op.variableDefinitions.map((v) => v.name));
    for (const name of used) {
      if (!defined.has(name)) {
        report(op.name ? `Variable "$${name}" is not defined by operation "${op.name}".` : `Variable "$${name}" is not defined.`, [usedAt.get(name)!, op.loc]);
      }
    }
    for (const v of op.variableDefinitions) {
      if (!used.has(v.name)) report(op.name ? `Variable "$${v.name}" is never used in operation "${op.name}".` : `Variable "$${v.name}" is never used.`, [v.loc]);
    }
  }

  // Fragments: their own selections, usage and cycles.
  const spreadsOf = (set: SelectionSet, out: string[] = []): string[] => {
    for (const sel of set.selections) {
      if (sel.kind === "FragmentSpread") out.push(sel.name);
      else if (sel.kind === "InlineFragment") spreadsOf(sel.selectionSet, out);
      else if (sel.selectionSet) spreadsOf(sel.selectionSet, out);
    }
    return out;
  };
  const reachable = new Set<string>();
  const walk = (names: string[]) => {
    for (const n of names) {
      if (reachable.has(n)) continue;
      reachable.add(n);
      const f = fragments.get(n);
      if (f) walk(spreadsOf(f.selectionSet));
    }
  };
  for (const op of operations) walk(spreadsOf(op.selectionSet));
  for (const frag of fragments.values()) {
    const cond = lookupType(frag.typeCondition);
    if (!cond) report(`Unknown type "${frag.typeCondition}".`, [frag.loc]);
    else if (!isComposite(cond)) report(`Fragment "${frag.name}" cannot condition on non composite type "${frag.typeCondition}".`, [frag.loc]);
    visitSelectionSet(frag.selectionSet, isComposite(cond) ? cond : undefined);
    if (!reachable.has(frag.name)) report(`Fragment "${frag.name}" is never used.`, [frag.loc]);
    const visited = new Set<string>();
    const cycle = (names: string[]): boolean =>
      names.some((n) => {
        if (n === frag.name) return true;
        if (visited.has(n) || !fragments.has(n)) return false;
        visited.add(n);
        return cycle(spreadsOf(fragments.get(n)!.selectionSet));
      });
    if (cycle(spreadsOf(frag.selectionSet))) report(`Cannot spread fragment "${frag.name}" within itself.`, [frag.loc]);
  }
  return errors;
}

function baseTypeName(t: TypeRef): string {
  return t.kind === "Named" ? t.name : baseTypeName(t.of);
}

export type { InputObjectType };
