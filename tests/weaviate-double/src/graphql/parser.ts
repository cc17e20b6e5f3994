// Recursive-descent parser for executable GraphQL documents, with the Go library's syntax messages.

import {
  Argument,
  Definition,
  Directive,
  Document,
  Field,
  FragmentDefinition,
  ObjectField,
  OperationDefinition,
  Selection,
  SelectionSet,
  TypeRef,
  Value,
  VariableDefinition,
} from "./ast.js";
import { Lexer, Token, TokenKind, syntaxError } from "./lexer.js";

/** Nesting deeper than this is refused, so that a hostile query cannot exhaust the stack. */
const MAX_DEPTH = 200;

function tokenDesc(t: Token): string {
  return t.value === "" || t.kind === "EOF" ? t.kind : `${t.kind} "${t.value}"`;
}

export function parse(body: string): Document {
  return new Parser(body).parseDocument();
}

class Parser {
  private readonly lexer: Lexer;
  private token: Token;
  private depth = 0;

  constructor(private readonly body: string) {
    this.lexer = new Lexer(body);
    this.token = this.lexer.next();
  }

  private advance(): Token {
    const t = this.token;
    this.token = this.lexer.next();
    return t;
  }
  private peek(kind: TokenKind): boolean {
    return this.token.kind === kind;
  }
  private skip(kind: TokenKind): boolean {
    if (this.token.kind === kind) {
      this.advance();
      return true;
    }
    return false;
  }
  private expect(kind: TokenKind): Token {
    if (this.token.kind === kind) return this.advance();
    throw syntaxError(this.body, this.token.start, `Expected ${kind}, found ${tokenDesc(this.token)}`);
  }
  private expectKeyword(word: string): Token {
    if (this.token.kind === "Name" && this.token.value === word) return this.advance();
    throw syntaxError(this.body, this.token.start, `Expected "${word}", found ${tokenDesc(this.token)}`);
  }
  private unexpected(t: Token = this.token): never {
    throw syntaxError(this.body, t.start, `Unexpected ${tokenDesc(t)}`);
  }
  private enter(): void {
    if (++this.depth > MAX_DEPTH) throw syntaxError(this.body, this.token.start, "Maximum nesting depth exceeded.");
  }
  private leave(): void {
    this.depth--;
  }

  /** open item+ close */
  private many<T>(open: TokenKind, item: () => T, close: TokenKind): T[] {
    this.expect(open);
    const out = [item()];
    while (!this.skip(close)) out.push(item());
    return out;
  }
  /** open item* close */
  private any<T>(open: TokenKind, item: () => T, close: TokenKind): T[] {
    this.expect(open);
    const out: T[] = [];
    while (!this.skip(close)) out.push(item());
    return out;
  }

  private parseName(): string {
    return this.expect("Name").value;
  }

  parseDocument(): Document {
    const definitions: Definition[] = [];
    do definitions.push(this.parseDefinition());
    while (!this.skip("EOF"));
    return { definitions };
  }

  private parseDefinition(): Definition {
    if (this.peek("{")) return this.parseOperation();
    if (this.peek("Name")) {
      switch (this.token.value) {
        case "query":
        case "mutation":
        case "subscription":
          return this.parseOperation();
        case "fragment":
          return this.parseFragmentDefinition();
      }
    }
    this.unexpected();
  }

  private parseOperation(): OperationDefinition {
    const start = this.token.start;
    if (this.peek("{")) {
      return { kind: "Operation", operation: "query", loc: start, variableDefinitions: [], directives: [], selectionSet: this.parseSelectionSet() };
    }
    const op = this.advance().value as OperationDefinition["operation"];
    const name = this.peek("Name") ? this.parseName() : undefined;
    const variableDefinitions = this.peek("(") ? this.many("(", () => this.parseVariableDefinition(), ")") : [];
    const directives = this.parseDirectives();
    return { kind: "Operation", operation: op, name, loc: start, variableDefinitions, directives, selectionSet: this.parseSelectionSet() };
  }

  private parseVariableDefinition(): VariableDefinition {
    const start = this.token.start;
    this.expect("$");
    const name = this.parseName();
    this.expect(":");
    const type = this.parseTypeRef();
    const defaultValue = this.skip("=") ? this.parseValue(true) : undefined;
    return { loc: start, name, type, defaultValue };
  }

  private parseTypeRef(): TypeRef {
    const start = this.token.start;
    let type: TypeRef;
    this.enter();
    if (this.skip("[")) {
      const of = this.parseTypeRef();
      this.expect("]");
      type = { kind: "List", of, loc: start };
    } else type = { kind: "Named", name: this.parseName(), loc: start };
    this.leave();
    if (this.skip("!")) return { kind: "NonNull", of: type, loc: start };
    return type;
  }

  private parseSelectionSet(): SelectionSet {
    const start = this.token.start;
    this.enter();
    const selections = this.many("{", () => this.parseSelection(), "}");
    this.leave();
    return { loc: start, selections };
  }

  private parseSelection(): Selection {
    if (!this.peek("...")) return this.parseField();
    const start = this.advance().start;
    if (this.peek("Name") && this.token.value !== "on") {
      return { kind: "FragmentSpread", loc: start, name: this.parseName(), directives: this.parseDirectives() };
    }
    let typeCondition: string | undefined;
    if (this.token.kind === "Name" && this.token.value === "on") {
      this.advance();
      typeCondition = this.parseName();
    }
    return { kind: "InlineFragment", loc: start, typeCondition, directives: this.parseDirectives(), selectionSet: this.parseSelectionSet() };
  }

  private parseField(): Field {
    const start = this.token.start;
    const nameOrAlias = this.parseName();
    let alias: string | undefined;
    let name = nameOrAlias;
    if (this.skip(":")) {
      alias = nameOrAlias;
      name = this.parseName();
    }
    const args = this.peek("(") ? this.many("(", () => this.parseArgument(), ")") : [];
    const directives = this.parseDirectives();
    const selectionSet = this.peek("{") ? this.parseSelectionSet() : undefined;
    return { kind: "Field", loc: start, alias, name, arguments: args, directives, selectionSet };
  }

  private parseArgument(): Argument {
    const start = this.token.start;
    const name = this.parseName();
    this.expect(":");
    return { loc: start, name, value: this.parseValue(false) };
  }

  private parseDirectives(): Directive[] {
    const out: Directive[] = [];
    while (this.peek("@")) {
      const start = this.advance().start;
      const name = this.parseName();
      const args = this.peek("(") ? this.many("(", () => this.parseArgument(), ")") : [];
      out.push({ loc: start, name, arguments: args });
    }
    return out;
  }

  private parseFragmentDefinition(): FragmentDefinition {
    const start = this.token.start;
    this.expectKeyword("fragment");
    if (this.token.kind === "Name" && this.token.value === "on") this.unexpected();
    const name = this.parseName();
    this.expectKeyword("on");
    const typeCondition = this.parseName();
    return { kind: "Fragment", loc: start, name, typeCondition, directives: this.parseDirectives(), selectionSet: this.parseSelectionSet() };
  }

  private parseValue(isConst: boolean): Value {
    const t = this.token;
    switch (t.kind) {
      case "[": {
        this.enter();
        const values = this.any("[", () => this.parseValue(isConst), "]");
        this.leave();
        return { kind: "List", loc: t.start, values };
      }
      case "{": {
        this.enter();
        const fields = this.any("{", () => this.parseObjectField(isConst), "}");
        this.leave();
        return { kind: "Object", loc: t.start, fields };
      }
      case "Int":
        this.advance();
        return { kind: "Int", loc: t.start, value: t.value };
      case "Float":
        this.advance();
        return { kind: "Float", loc: t.start, value: t.value };
      case "String":
      case "BlockString":
        this.advance();
        return { kind: "String", loc: t.start, value: t.value, block: t.kind === "BlockString" };
      case "Name":
        this.advance();
        if (t.value === "true" || t.value === "false") return { kind: "Boolean", loc: t.start, value: t.value === "true" };
        if (t.value === "null") return { kind: "Null", loc: t.start };
        return { kind: "Enum", loc: t.start, value: t.value };
      case "$":
        if (!isConst) {
          this.advance();
          return { kind: "Variable", loc: t.start, name: this.parseName() };
        }
        break;
    }
    this.unexpected();
  }

  private parseObjectField(isConst: boolean): ObjectField {
    const start = this.token.start;
    const name = this.parseName();
    this.expect(":");
    return { loc: start, name, value: this.parseValue(isConst) };
  }
}
