// Protobuf `Filters` in the double's `where` form, so that one evaluator answers every road. The road's
// own reading happens here, as the server's request parser does it: the target property must exist,
// `valueText` takes the property's type (a date, an id, or a number written as text).

import { ClassDef, isReferenceType } from "../db/schema.js";
import { Database } from "../db/store.js";
import { WhereInput } from "../search/filter.js";
import { FilterError } from "../search/filterError.js";
import { FilterTargetMsg, FiltersMsg } from "./messages.js";

/** OPERATOR_GREATER_THAN_EQUAL → GreaterThanEqual. */
function operatorName(op: string): string {
  return op
    .replace(/^OPERATOR_/, "")
    .split("_")
    .map((w) => w[0] + w.slice(1).toLowerCase())
    .join("");
}

/** The request parser's refusal: a filter that does not fit the class. */
const refuse = (message: string): never => {
  throw new FilterError(message, "schema");
};

function noSuchProperty(name: string, def: ClassDef): never {
  return refuse(`no such prop with name '${name}' found in class '${def.class}' in the schema. Check your schema files for which properties in this class are available`);
}

/** The REST path of a target and the data type of the property it ends on ("" for the meta properties). */
function targetPath(db: Database, def: ClassDef, target: FilterTargetMsg | undefined): { path: string[]; type: string } {
  if (!target) return refuse("filter target is required");
  if (target.property !== undefined) {
    const name = target.property;
    // The timestamps are compared as their stored millisecond numbers; a date text never matches one.
    if (name.startsWith("_")) return { path: [name], type: name === "_id" ? "uuid" : "" };
    const prop = (def.properties ?? []).find((p) => p.name === name);
    if (!prop) return noSuchProperty(name, def);
    return { path: [name], type: prop.dataType[0] };
  }
  const link = target.singleTarget ?? target.multiTarget;
  if (link) {
    const on = link.on ?? "";
    const prop = (def.properties ?? []).find((p) => p.name === on);
    if (!prop) return noSuchProperty(on, def);
    if (!isReferenceType(prop.dataType)) return refuse(`property '${on}' is not a reference property`);
    const className = target.multiTarget?.targetCollection || prop.dataType[0];
    const targetDef = db.get(className)?.def;
    if (!targetDef) return refuse(`class '${className}' not found in schema`);
    const inner = targetPath(db, targetDef, link.target);
    return { path: [on, targetDef.class, ...inner.path], type: inner.type };
  }
  return refuse("filter target needs a property or a reference");
}

/** A number written as text, parsed the way the server's value extraction does. */
function textAsNumber(text: string, kind: "int" | "number"): number {
  const n = text.trim() === "" ? NaN : Number(text);
  if (Number.isNaN(n)) {
    refuse(`expected ${kind === "int" ? "an integer" : "a number"} value, but could not parse string '${text}' as ${kind === "int" ? "int" : "float"}: strconv.ParseFloat: parsing "${text}": invalid syntax`);
  }
  return n;
}

/** The value members of one condition, in the form the property's type takes. */
function values(f: FiltersMsg, type: string): Partial<WhereInput> {
  const base = type.replace(/\[\]$/, "");
  if (f.valueText !== undefined) {
    if (base === "date") return { valueDate: f.valueText };
    if (base === "int" || base === "number") return { [base === "int" ? "valueInt" : "valueNumber"]: textAsNumber(f.valueText, base) };
    return { valueText: f.valueText };
  }
  if (f.valueInt !== undefined) return { valueInt: f.valueInt };
  if (f.valueNumber !== undefined) return { valueNumber: f.valueNumber };
  if (f.valueBoolean !== undefined) return { valueBoolean: f.valueBoolean };
  if (f.valueTextArray) return base === "date" ? { valueDateArray: f.valueTextArray.values ?? [] } : { valueTextArray: f.valueTextArray.values ?? [] };
  if (f.valueIntArray) return { valueIntArray: f.valueIntArray.values ?? [] };
  if (f.valueNumberArray) return { valueNumberArray: f.valueNumberArray.values ?? [] };
  if (f.valueBooleanArray) return { valueBooleanArray: f.valueBooleanArray.values ?? [] };
  if (f.valueGeo) {
    const g = f.valueGeo;
    return { valueGeoRange: { geoCoordinates: { latitude: g.latitude ?? 0, longitude: g.longitude ?? 0 }, distance: { max: g.distance ?? 0 } } };
  }
  // A condition without a value compares with the zero value of a text, as an unset oneof reads.
  return { valueText: "" };
}

/** Translates a protobuf filter tree for objects of `def`. */
export function whereOf(db: Database, def: ClassDef, f: FiltersMsg): WhereInput {
  const operator = operatorName(f.operator ?? "OPERATOR_UNSPECIFIED");
  if (operator === "And" || operator === "Or" || operator === "Not") {
    return { operator, operands: (f.filters ?? []).map((inner) => whereOf(db, def, inner)) };
  }
  if (operator === "Unspecified") return refuse("unknown filter operator OPERATOR_UNSPECIFIED");
  const { path, type } = targetPath(db, def, f.target);
  return { operator, path, ...values(f, type) };
}
