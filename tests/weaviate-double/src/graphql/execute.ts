// Execution of a validated query: Get and Aggregate over the in-memory database. A failing class field
// becomes null with an error carrying its path, as Weaviate's resolvers report it.

import { DoubleContext } from "../context.js";
import { NestedPropertyDef, isReferenceType } from "../db/schema.js";
import { ClassState, StoredObject, vectorSpaces } from "../db/store.js";
import { parseBeacon } from "../db/values.js";
import { F32, formatGoFloat32 } from "../json/encode.js";
import { SearchError, maxResultsMessage } from "../search/errors.js";
import { searchPrefix, shardOf } from "./tenant.js";
import { filtering } from "../search/filterError.js";
import { WhereInput } from "../search/filter.js";
import { Hit, SearchRequest, search } from "../search/engine.js";
import { Document, Field, FragmentDefinition, OperationDefinition, SelectionSet, typeRefText } from "./ast.js";
import { locate } from "./lexer.js";
import { own, setOwn } from "../own.js";
import { GType, GraphQLSchema, SCALARS, namedType } from "./types.js";
import { GqlError } from "./validate.js";
import { Vars, coerceLiteral, coerceVariable, typeFromRef } from "./coerce.js";

export interface ExecutionResult {
  data?: Record<string, unknown>;
  errors?: GqlError[];
}

class ResolverError extends Error {}

export class Executor {
  private readonly fragments = new Map<string, FragmentDefinition>();
  private vars: Vars = {};
  private readonly errors: GqlError[] = [];

  constructor(
    private readonly schema: GraphQLSchema,
    private readonly ctx: DoubleContext,
    private readonly doc: Document,
    private readonly body: string,
    /** The forbidden text when the user may not read a class's data (tenant given or any), else null. */
    private readonly readRefusal: (className: string, tenant: string | undefined) => string | null = () => null,
  ) {
    for (const d of doc.definitions) if (d.kind === "Fragment") this.fragments.set(d.name, d);
  }

  run(variables: Record<string, unknown> | undefined, operationName: string | undefined): ExecutionResult {
    const ops = this.doc.definitions.filter((d): d is OperationDefinition => d.kind === "Operation");
    let op: OperationDefinition | undefined;
    if (operationName) {
      op = ops.find((o) => o.name === operationName);
      if (!op) return { errors: [{ message: `Unknown operation named "${operationName}".`, locations: [], path: null }] };
    } else if (ops.length !== 1) {
      return { errors: [{ message: "Must provide operation name if query contains multiple operations.", locations: [], path: null }] };
    } else op = ops[0];
    if (op.operation !== "query") {
      return { errors: [{ message: `Schema is not configured for ${op.operation === "mutation" ? "mutations" : "subscriptions"}`, locations: [], path: null }] };
    }
    for (const def of op.variableDefinitions) {
      const type = typeFromRef(def.type, this.schema);
      const given = variables?.[def.name];
      if (!type) continue;
      if (given === undefined) {
        if (def.defaultValue) this.vars[def.name] = coerceLiteral(def.defaultValue, type, {});
        else if (type.kind === "nonnull") {
          return { errors: [{ message: `Variable "$${def.name}" of required type "${typeRefText(def.type)}" was not provided.`, locations: [locate(this.body, def.loc)], path: null }] };
        }
        continue;
      }
      const coerced = coerceVariable(given, type);
      if (coerced === undefined) {
        return {
          errors: [{ message: `Variable "$${def.name}" got invalid value ${JSON.stringify(given)}.\nExpected type "${typeRefText(def.type)}", found ${JSON.stringify(given)}.`, locations: [locate(this.body, def.loc)], path: null }],
        };
      }
      this.vars[def.name] = coerced;
    }
    const data: Record<string, unknown> = Object.create(null);
    for (const [key, fields] of this.collect(op.selectionSet, this.schema.query.name)) {
      const f = fields[0];
      if (f.name === "__typename") data[key] = this.schema.query.name;
      else if (f.name === "Get") data[key] = this.rootField(key, fields, "get");
      else if (f.name === "Aggregate") data[key] = this.rootField(key, fields, "aggregate");
    }
    return this.errors.length ? { data, errors: this.errors } : { data };
  }

  private included(directives: Field["directives"]): boolean {
    for (const d of directives) {
      const ifArg = d.arguments.find((a) => a.name === "if");
      const value = ifArg ? coerceLiteral(ifArg.value, SCALARS.Boolean, this.vars) : undefined;
      if (d.name === "skip" && value === true) return false;
      if (d.name === "include" && value === false) return false;
    }
    return true;
  }

  /** Fields of a selection set by response key, fragments applied for the given object type. */
  private collect(set: SelectionSet, typeName: string, into = new Map<string, Field[]>(), seen = new Set<string>()): Map<string, Field[]> {
    for (const sel of set.selections) {
      if (!this.included(sel.directives)) continue;
      if (sel.kind === "Field") {
        const key = sel.alias ?? sel.name;
        const list = into.get(key) ?? [];
        list.push(sel);
        into.set(key, list);
      } else if (sel.kind === "InlineFragment") {
        if (!sel.typeCondition || sel.typeCondition === typeName) this.collect(sel.selectionSet, typeName, into, seen);
      } else if (!seen.has(sel.name)) {
        seen.add(sel.name);
        const frag = this.fragments.get(sel.name);
        if (frag && frag.typeCondition === typeName) this.collect(frag.selectionSet, typeName, into, seen);
      }
    }
    return into;
  }

  private subFields(fields: Field[], typeName: string): Map<string, Field[]> {
    const out = new Map<string, Field[]>();
    for (const f of fields) if (f.selectionSet) this.collect(f.selectionSet, typeName, out);
    return out;
  }

  private args(field: Field, defs: Record<string, { type: GType }>): Record<string, unknown> {
    const out: Record<string, unknown> = Object.create(null);
    for (const a of field.arguments) {
      const def = own(defs, a.name);
      if (def) setOwn(out, a.name, coerceLiteral(a.value, def.type, this.vars));
    }
    return out;
  }

  private rootField(rootKey: string, fields: Field[], kind: "get" | "aggregate"): Record<string, unknown> {
    const rootType = namedType(this.schema.query.fields()[kind === "get" ? "Get" : "Aggregate"].type);
    const out: Record<string, unknown> = Object.create(null);
    if (rootType.kind !== "object") return out;
    const classFields = rootType.fields();
    for (const [key, group] of this.subFields(fields, rootType.name)) {
      const f = group[0];
      if (f.name === "__typename") {
        out[key] = rootType.name;
        continue;
      }
      const def = own(classFields, f.name);
      const state = this.ctx.db.resolve(f.name);
      if (!def || !state) continue;
      try {
        const args = this.args(f, def.args);
        const refused = this.readRefusal(state.def.class, (args.tenant as string | null | undefined) ?? undefined);
        if (refused) throw new ResolverError(refused);
        out[key] = kind === "get" ? this.getClass(state, group, args) : this.aggregateClass(state, group, args);
      } catch (e) {
        if (!(e instanceof ResolverError || e instanceof SearchError)) throw e;
        out[key] = null;
        this.errors.push({ message: e.message, locations: [locate(this.body, f.loc)], path: [rootKey, key] });
      }
    }
    return out;
  }

  private getClass(state: ClassState, fields: Field[], args: Record<string, unknown>): unknown[] {
    if (args.groupBy || args.group) throw new ResolverError("grouping (group, groupBy) is not supported by the weaviate-double");
    const tenant = shardOf(state, args, "get");
    const limit = (args.limit as number | null | undefined) ?? this.ctx.graphqlDefaultLimit;
    const offset = (args.offset as number | null | undefined) ?? 0;
    if (offset + limit > this.ctx.maxResults) {
      throw new ResolverError(`explorer: list class: search: invalid pagination params: ${maxResultsMessage(offset, limit, this.ctx.maxResults)}`);
    }
    const req: SearchRequest = { limit: Math.max(0, limit), offset: Math.max(0, offset) };
    if (typeof args.autocut === "number") req.autocut = args.autocut;
    if (typeof args.after === "string") {
      if (args.limit === undefined || args.limit === null) throw new ResolverError("explorer: list class: search: cursor api: invalid 'after' parameter: limit parameter must be set");
      req.after = args.after;
    }
    if (args.where) req.where = args.where as WhereInput;
    if (args.sort) {
      req.sort = (args.sort as Array<{ path?: string[]; order?: string }>).map((s) => ({ path: (s.path ?? []).join("."), desc: s.order === "desc" }));
    }
    if (args.bm25) req.bm25 = args.bm25 as SearchRequest["bm25"];
    if (args.hybrid) req.hybrid = args.hybrid as SearchRequest["hybrid"];
    if (args.nearText) req.nearText = args.nearText as SearchRequest["nearText"];
    if (args.nearObject) req.nearObject = args.nearObject as SearchRequest["nearObject"];
    if (args.nearVector) {
      const nv = args.nearVector as { vector?: number[] };
      if (!nv.vector || !nv.vector.length) throw new ResolverError("nearVector: vector cannot be empty");
      req.nearVector = args.nearVector as SearchRequest["nearVector"];
    }
    const hits = filtering(state, tenant, searchPrefix(state, args), () => search(this.ctx.db, state, tenant, req));
    return hits.map((hit) => this.objectValue(state, tenant, hit, fields));
  }

  private objectValue(state: ClassState, tenant: string, hit: Hit, fields: Field[], depth = 0): Record<string, unknown> {
    const out: Record<string, unknown> = Object.create(null);
    const classFields = this.schema.classType(state.def.class).fields();
    for (const [key, group] of this.subFields(fields, state.def.class)) {
      const f = group[0];
      if (f.name === "__typename") out[key] = state.def.class;
      else if (f.name === "_additional") out[key] = this.additional(state, hit, group);
      else {
        const def = own(classFields, f.name);
        if (!def || def.role.role !== "property") continue;
        out[key] = this.propertyValue(state, tenant, def.role.prop, own(hit.obj.properties, def.role.prop.name), group, def.type, depth);
      }
    }
    return out;
  }

  private propertyValue(state: ClassState, tenant: string, prop: NestedPropertyDef, value: unknown, fields: Field[], type: GType, depth: number): unknown {
    if (value === undefined || value === null) return null;
    if (isReferenceType(prop.dataType)) {
      if (depth > 20) return null;
      const out: unknown[] = [];
      for (const ref of value as Array<{ beacon: string }>) {
        const b = parseBeacon(ref.beacon);
        const target = b?.className ? this.ctx.db.get(b.className) : undefined;
        const obj = target && b ? target.shard(target.multiTenant ? tenant : "").get(b.id) : undefined;
        if (!target || !obj) continue;
        out.push(this.objectValue(target, tenant, { obj }, fields, depth + 1));
      }
      return out;
    }
    const named = namedType(type);
    if (named.kind === "object") {
      const build = (item: unknown) => {
        const rec = item as Record<string, unknown>;
        const sub: Record<string, unknown> = Object.create(null);
        const subDefs = named.fields();
        for (const [key, group] of this.subFields(fields, named.name)) {
          const f = group[0];
          if (f.name === "__typename") sub[key] = named.name;
          else if (own(subDefs, f.name)) {
            const d = own(subDefs, f.name)!;
            const raw = own(rec, f.name);
            if (d.role.role === "property") sub[key] = this.propertyValue(state, tenant, d.role.prop, raw, group, d.type, depth);
            else if (typeof raw === "number" && namedType(d.type).kind === "scalar" && (f.name === "latitude" || f.name === "longitude")) sub[key] = new F32(raw);
            else sub[key] = raw ?? null;
          }
        }
        return sub;
      };
      return Array.isArray(value) ? value.map(build) : build(value);
    }
    return value;
  }

  private additional(state: ClassState, hit: Hit, fields: Field[]): Record<string, unknown> {
    const out: Record<string, unknown> = Object.create(null);
    const obj = hit.obj;
    for (const [key, group] of this.subFields(fields, `${state.def.class}Additional`)) {
      const name = group[0].name;
      switch (name) {
        case "__typename":
          out[key] = `${state.def.class}Additional`;
          break;
        case "id":
          out[key] = obj.id;
          break;
        case "distance":
          out[key] = hit.distance === undefined ? null : new F32(hit.distance);
          break;
        case "certainty": {
          if (hit.distance === undefined) {
            out[key] = null;
            break;
          }
          const metric = vectorSpaces(state.def)[0]?.distance ?? "cosine";
          if (metric !== "cosine") throw new ResolverError(`can't compute and return certainty when vector index is configured with ${metric} distance`);
          out[key] = 1 - Math.fround(hit.distance) / 2;
          break;
        }
        case "score":
          out[key] = formatGoFloat32(hit.score ?? 0);
          break;
        case "explainScore":
          out[key] = hit.explainScore ?? null;
          break;
        case "creationTimeUnix":
          out[key] = String(obj.creationTimeUnix);
          break;
        case "lastUpdateTimeUnix":
          out[key] = String(obj.lastUpdateTimeUnix);
          break;
        case "vector":
          out[key] = (obj.vector ?? []).map((x) => new F32(x));
          break;
        case "vectors": {
          const sub: Record<string, unknown> = Object.create(null);
          for (const [vk, vg] of this.subFields(group, `${state.def.class}AdditionalVectors`)) {
            sub[vk] = (obj.vectors?.[vg[0].name] ?? []).map((x) => new F32(x));
          }
          out[key] = sub;
          break;
        }
        case "isConsistent":
          out[key] = null;
          break;
      }
    }
    return out;
  }

  private aggregateClass(state: ClassState, fields: Field[], args: Record<string, unknown>): unknown[] {
    const tenant = shardOf(state, args, "aggregate");
    const where = args.where as WhereInput | undefined;
    const hits = filtering(state, tenant, undefined, () => search(this.ctx.db, state, tenant, { limit: Number.MAX_SAFE_INTEGER, offset: 0, where }));
    const groupBy = args.groupBy as string[] | undefined;
    const groups: Array<{ path?: string[]; value?: string; objects: StoredObject[] }> = [];
    if (groupBy && groupBy.length) {
      const byValue = new Map<string, StoredObject[]>();
      for (const h of hits) {
        const raw = own(h.obj.properties, groupBy[0]);
        for (const v of Array.isArray(raw) ? raw : raw === undefined ? [] : [raw]) {
          const k = typeof v === "object" ? JSON.stringify(v) : String(v);
          byValue.set(k, [...(byValue.get(k) ?? []), h.obj]);
        }
      }
      for (const [value, objects] of byValue) groups.push({ path: groupBy, value, objects });
      groups.sort((a, b) => b.objects.length - a.objects.length);
      const limit = args.limit as number | undefined;
      if (limit !== undefined && limit !== null) groups.splice(Math.max(0, limit));
    } else groups.push({ objects: hits.map((h) => h.obj) });
    return groups.map((g) => {
      const out: Record<string, unknown> = Object.create(null);
      for (const [key, group] of this.subFields(fields, `Aggregate${state.def.class}`)) {
        const name = group[0].name;
        if (name === "__typename") out[key] = `Aggregate${state.def.class}`;
        else if (name === "meta") {
          const meta: Record<string, unknown> = Object.create(null);
          for (const [mk, mg] of this.subFields(group, `Aggregate${state.def.class}MetaObject`)) {
            meta[mk] = mg[0].name === "count" ? g.objects.length : mg[0].name === "__typename" ? `Aggregate${state.def.class}MetaObject` : null;
          }
          out[key] = meta;
        } else if (name === "groupedBy") {
          if (!g.path) {
            out[key] = null;
            continue;
          }
          const gb: Record<string, unknown> = Object.create(null);
          for (const [gk, gg] of this.subFields(group, `Aggregate${state.def.class}GroupedByObj`)) {
            gb[gk] = gg[0].name === "path" ? g.path : gg[0].name === "value" ? g.value : null;
          }
          out[key] = gb;
        }
      }
      return out;
    });
  }
}
