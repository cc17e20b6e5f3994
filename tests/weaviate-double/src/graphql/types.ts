// The GraphQL schema a Weaviate server derives from its classes: Get and Aggregate with one field per
// class, the class's properties and _additional, and the search arguments each class accepts.

import { ClassDef, NestedPropertyDef, isReferenceType, upperFirst } from "../db/schema.js";
import { Database, vectorSpaces } from "../db/store.js";

export type GType = ScalarType | EnumType | ObjectType | UnionType | InputObjectType | ListType | NonNullType;
export interface ScalarType {
  kind: "scalar";
  name: "String" | "Int" | "Float" | "Boolean" | "ID";
  /** A where filter's value scalar (Weaviate's `Text<path>`, `Int<path>`...): one value of `name`, or a
   * list literal of them (for Contains…); its Int takes 64-bit literals. `label` is its own type name. */
  orList?: { label: string };
}
export interface EnumType {
  kind: "enum";
  name: string;
  values: string[];
}
export interface ArgDef {
  type: GType;
}
export type FieldRole =
  | { role: "get" }
  | { role: "aggregate" }
  | { role: "getClass"; className: string }
  | { role: "aggregateClass"; className: string }
  | { role: "property"; prop: NestedPropertyDef; reference: boolean }
  | { role: "additional"; className: string }
  | { role: "plain" };
export interface FieldDef {
  type: GType;
  args: Record<string, ArgDef>;
  role: FieldRole;
}
export interface ObjectType {
  kind: "object";
  name: string;
  fields: () => Record<string, FieldDef>;
}
export interface UnionType {
  kind: "union";
  name: string;
  types: () => ObjectType[];
}
export interface InputObjectType {
  kind: "input";
  name: string;
  fields: () => Record<string, ArgDef>;
}
export interface ListType {
  kind: "list";
  of: GType;
}
export interface NonNullType {
  kind: "nonnull";
  of: GType;
}

export const Str: ScalarType = { kind: "scalar", name: "String" };
export const Int: ScalarType = { kind: "scalar", name: "Int" };
export const Float: ScalarType = { kind: "scalar", name: "Float" };
export const Bool: ScalarType = { kind: "scalar", name: "Boolean" };
export const ID: ScalarType = { kind: "scalar", name: "ID" };
export const SCALARS: Record<string, ScalarType> = { String: Str, Int, Float, Boolean: Bool, ID };
const list = (of: GType): ListType => ({ kind: "list", of });
const nonNull = (of: GType): NonNullType => ({ kind: "nonnull", of });

export function typeName(t: GType): string {
  if (t.kind === "list") return `[${typeName(t.of)}]`;
  if (t.kind === "nonnull") return `${typeName(t.of)}!`;
  if (t.kind === "scalar" && t.orList) return t.orList.label;
  return t.name;
}

/** The named type under list and non-null wrappers. */
export function namedType(t: GType): Exclude<GType, ListType | NonNullType> {
  while (t.kind === "list" || t.kind === "nonnull") t = t.of;
  return t;
}

const plain = (type: GType): FieldDef => ({ type, args: {}, role: { role: "plain" } });
const arg = (type: GType): ArgDef => ({ type });

const GEO: ObjectType = { kind: "object", name: "GeoCoordinatesObj", fields: () => ({ latitude: plain(Float), longitude: plain(Float) }) };
const PHONE: ObjectType = {
  kind: "object",
  name: "PhoneNumberObj",
  fields: () => ({
    input: plain(Str),
    internationalFormatted: plain(Str),
    countryCode: plain(Int),
    nationalFormatted: plain(Str),
    national: plain(Int),
    valid: plain(Bool),
    defaultCountry: plain(Str),
  }),
};

export const WHERE_OPERATORS: EnumType = {
  kind: "enum",
  name: "WhereOperatorEnum",
  values: ["And", "Or", "Not", "Equal", "Like", "NotEqual", "GreaterThan", "GreaterThanEqual", "LessThan", "LessThanEqual", "WithinGeoRange", "IsNull", "ContainsAny", "ContainsAll", "ContainsNone"],
};

/** A where value scalar: GraphQL has no value*Array members (those are the REST form's); each value
 * member takes one value or a list literal. */
function whereValue(base: ScalarType, label: string): ScalarType {
  return { ...base, orList: { label } };
}

function whereType(prefix: string): InputObjectType {
  const self: InputObjectType = {
    kind: "input",
    name: `${prefix}WhereInpObj`,
    fields: () => ({
      operator: arg(WHERE_OPERATORS),
      path: arg(list(Str)),
      operands: arg(list(self)),
      valueInt: arg(whereValue(Int, `Int${prefix}`)),
      valueNumber: arg(whereValue(Float, `Float${prefix}`)),
      valueBoolean: arg(whereValue(Bool, `Boolean${prefix}`)),
      valueString: arg(whereValue(Str, `TextString${prefix}`)),
      valueText: arg(whereValue(Str, `Text${prefix}`)),
      valueDate: arg(whereValue(Str, `TextDate${prefix}`)),
      valueGeoRange: arg({
        kind: "input",
        name: `${prefix}WhereGeoRangeInpObj`,
        fields: () => ({
          geoCoordinates: arg(nonNull({ kind: "input", name: `${prefix}WhereGeoRangeGeoCoordinatesInpObj`, fields: () => ({ latitude: arg(nonNull(Float)), longitude: arg(nonNull(Float)) }) })),
          distance: arg(nonNull({ kind: "input", name: `${prefix}WhereGeoRangeDistanceInpObj`, fields: () => ({ max: arg(nonNull(Float)) }) })),
        }),
      }),
    }),
  };
  return self;
}

function moveType(name: string): InputObjectType {
  return {
    kind: "input",
    name,
    fields: () => ({
      concepts: arg(list(Str)),
      objects: arg(list({ kind: "input", name: `${name}MovementObjectsInpObj`, fields: () => ({ id: arg(Str), beacon: arg(Str) }) })),
      force: arg(nonNull(Float)),
    }),
  };
}

/** Whether the class (or one of its named vectors) has a text vectorizer, which adds nearText. */
export function hasTextVectorizer(def: ClassDef): boolean {
  return vectorSpaces(def).some((s) => s.module !== null);
}

function getArgs(def: ClassDef): Record<string, ArgDef> {
  const p = `GetObjects${def.class}`;
  const args: Record<string, ArgDef> = {
    limit: arg(Int),
    offset: arg(Int),
    after: arg(Str),
    autocut: arg(Int),
    where: arg(whereType(p)),
    sort: arg(list({ kind: "input", name: `${p}SortInpObj`, fields: () => ({ path: arg(list(Str)), order: arg({ kind: "enum", name: "SortOrderEnum", values: ["asc", "desc"] }) }) })),
    nearVector: arg({
      kind: "input",
      name: `${p}NearVectorInpObj`,
      fields: () => ({ vector: arg(list(Float)), certainty: arg(Float), distance: arg(Float), targetVectors: arg(list(Str)) }),
    }),
    nearObject: arg({
      kind: "input",
      name: `${p}NearObjectInpObj`,
      fields: () => ({ id: arg(Str), beacon: arg(Str), certainty: arg(Float), distance: arg(Float), targetVectors: arg(list(Str)) }),
    }),
    bm25: arg({
      kind: "input",
      name: `${p}HybridGetBm25InpObj`,
      fields: () => ({
        query: arg(Str),
        properties: arg(list(Str)),
        searchOperator: arg({
          kind: "input",
          name: `${p}SearchOperatorInpObj`,
          fields: () => ({ operator: arg({ kind: "enum", name: "SearchOperatorEnum", values: ["And", "Or"] }), minimumOrTokensMatch: arg(Int) }),
        }),
      }),
    }),
    hybrid: arg({
      kind: "input",
      name: `${p}HybridInpObj`,
      fields: () => ({
        query: arg(Str),
        alpha: arg(Float),
        vector: arg(list(Float)),
        properties: arg(list(Str)),
        fusionType: arg({ kind: "enum", name: "FusionType", values: ["rankedFusion", "relativeScoreFusion"] }),
        maxVectorDistance: arg(Float),
        targetVectors: arg(list(Str)),
      }),
    }),
    group: arg({
      kind: "input",
      name: `${p}GroupInpObj`,
      fields: () => ({ type: arg({ kind: "enum", name: "GroupInpObjTypeEnum", values: ["closest", "merge"] }), force: arg(nonNull(Float)) }),
    }),
    groupBy: arg({
      kind: "input",
      name: `${p}GroupByInpObj`,
      fields: () => ({ path: arg(nonNull(list(Str))), groups: arg(nonNull(Int)), objectsPerGroup: arg(nonNull(Int)) }),
    }),
  };
  if (def.multiTenancyConfig?.enabled) args.tenant = arg(Str);
  if (hasTextVectorizer(def)) {
    args.nearText = arg({
      kind: "input",
      name: `${p}NearTextInpObj`,
      fields: () => ({
        concepts: arg(nonNull(list(Str))),
        certainty: arg(Float),
        distance: arg(Float),
        moveTo: arg(moveType(`${p}NearTextMoveTo`)),
        moveAwayFrom: arg(moveType(`${p}NearTextMoveAwayFrom`)),
        targetVectors: arg(list(Str)),
        autocorrect: arg(Bool),
      }),
    });
  }
  return args;
}

export class GraphQLSchema {
  readonly query: ObjectType;
  private readonly classTypes = new Map<string, ObjectType>();

  constructor(readonly db: Database) {
    // Each class under its name and its aliases' names. Current servers also have the classes without
    // properties (with _additional alone); older ones leave them out.
    const queryable = (): Array<[string, ClassDef]> => {
      const defs = [...db.classes.values()].map((s) => s.def).filter((d) => db.profile.currentDefaults || (d.properties ?? []).length > 0);
      const aliases = [...db.aliases].flatMap(([alias, target]) => defs.filter((d) => d.class === target).map((d) => [alias, d] as [string, ClassDef]));
      return [...defs.map((d) => [d.class, d] as [string, ClassDef]), ...aliases];
    };
    const get: ObjectType = {
      kind: "object",
      name: "GetObjectsObj",
      fields: () => Object.fromEntries(queryable().map(([name, d]) => [name, { type: list(this.classType(d.class)), args: getArgs(d), role: { role: "getClass", className: d.class } } as FieldDef])),
    };
    const aggregate: ObjectType = {
      kind: "object",
      name: "AggregateObjectsObj",
      fields: () =>
        Object.fromEntries(
          queryable().map(([name, d]) => {
            const args: Record<string, ArgDef> = { where: arg(whereType(`AggregateObjects${d.class}`)), groupBy: arg(list(Str)), limit: arg(Int), objectLimit: arg(Int) };
            if (d.multiTenancyConfig?.enabled) args.tenant = arg(Str);
            return [name, { type: list(this.aggregateType(d)), args, role: { role: "aggregateClass", className: d.class } } as FieldDef];
          }),
        ),
    };
    this.query = {
      kind: "object",
      name: "WeaviateObj",
      fields: () => ({
        Get: { type: get, args: {}, role: { role: "get" } },
        Aggregate: { type: aggregate, args: {}, role: { role: "aggregate" } },
      }),
    };
  }

  /** Whether any class can be queried (a schema without one has no GraphQL provider). */
  get usable(): boolean {
    return [...this.db.classes.values()].some((s) => this.db.profile.currentDefaults || (s.def.properties ?? []).length > 0);
  }

  classType(name: string): ObjectType {
    let t = this.classTypes.get(name);
    if (t) return t;
    t = {
      kind: "object",
      name,
      fields: () => {
        const def = this.db.get(name)?.def;
        const fields: Record<string, FieldDef> = {};
        for (const p of def?.properties ?? []) fields[p.name] = this.propertyField(name, p);
        fields._additional = { type: this.additionalType(def), args: {}, role: { role: "additional", className: name } };
        return fields;
      },
    };
    this.classTypes.set(name, t);
    return t;
  }

  private propertyField(owner: string, p: NestedPropertyDef): FieldDef {
    const reference = isReferenceType(p.dataType);
    return { type: this.propertyType(owner, p), args: {}, role: { role: "property", prop: p, reference } };
  }

  private propertyType(owner: string, p: NestedPropertyDef): GType {
    const t = p.dataType[0];
    if (isReferenceType(p.dataType)) {
      const targets = p.dataType;
      return list({ kind: "union", name: `${owner}${upperFirst(p.name)}Obj`, types: () => targets.filter((c) => this.db.get(c)).map((c) => this.classType(c)) });
    }
    switch (t) {
      case "text":
      case "date":
      case "uuid":
      case "blob":
      case "string":
        return Str;
      case "int":
        return Int;
      case "number":
        return Float;
      case "boolean":
        return Bool;
      case "text[]":
      case "date[]":
      case "uuid[]":
      case "string[]":
        return list(Str);
      case "int[]":
        return list(Int);
      case "number[]":
        return list(Float);
      case "boolean[]":
        return list(Bool);
      case "geoCoordinates":
        return GEO;
      case "phoneNumber":
        return PHONE;
      case "object":
      case "object[]": {
        const name = `${owner}${upperFirst(p.name)}Object`;
        const obj: ObjectType = {
          kind: "object",
          name,
          fields: () => Object.fromEntries((p.nestedProperties ?? []).map((np) => [np.name, this.propertyField(`${owner}${upperFirst(p.name)}`, np)])),
        };
        return t === "object" ? obj : list(obj);
      }
    }
    return Str;
  }

  private additionalType(def: ClassDef | undefined): ObjectType {
    const name = def?.class ?? "Unknown";
    return {
      kind: "object",
      name: `${name}Additional`,
      fields: () => {
        const fields: Record<string, FieldDef> = {
          id: plain(Str),
          distance: plain(Float),
          certainty: plain(Float),
          score: plain(Str),
          explainScore: plain(Str),
          creationTimeUnix: plain(Str),
          lastUpdateTimeUnix: plain(Str),
          vector: plain(list(Float)),
          isConsistent: plain(Bool),
        };
        const named = def ? vectorSpaces(def).filter((s) => s.name) : [];
        if (named.length) {
          fields.vectors = plain({ kind: "object", name: `${name}AdditionalVectors`, fields: () => Object.fromEntries(named.map((s) => [s.name, plain(list(Float))])) });
        }
        return fields;
      },
    };
  }

  private aggregateType(def: ClassDef): ObjectType {
    return {
      kind: "object",
      name: `Aggregate${def.class}`,
      fields: () => ({
        meta: plain({ kind: "object", name: `Aggregate${def.class}MetaObject`, fields: () => ({ count: plain(Int) }) }),
        groupedBy: plain({ kind: "object", name: `Aggregate${def.class}GroupedByObj`, fields: () => ({ path: plain(list(Str)), value: plain(Str) }) }),
      }),
    };
  }
}
