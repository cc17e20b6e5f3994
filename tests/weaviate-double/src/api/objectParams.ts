// The query and path parameters of the object routes, refused in the words of the server.

import { ClassState, StoredObject } from "../db/store.js";
import { parseUuid } from "../db/values.js";
import { Reply, errorList, frameworkError } from "../http/reply.js";
import { DoubleRequest, queryParam } from "../http/request.js";
import { compareForSort } from "../search/sort.js";

export type Parsed<T> = { ok: true; value: T } | { ok: false; reply: Reply };

export function intParam(req: DoubleRequest, name: string): Parsed<number | undefined> {
  const raw = queryParam(req, name);
  if (raw === undefined) return { ok: true, value: undefined };
  if (!/^[+-]?\d+$/.test(raw) || !Number.isSafeInteger(Number(raw))) {
    return { ok: false, reply: frameworkError(601, `${name} in query must be of type int64: "${raw}"`) };
  }
  return { ok: true, value: Number(raw) };
}

const INCLUDE_VALUES = ["vector", "classification"];

export function includeParam(req: DoubleRequest): Parsed<boolean> {
  const raw = queryParam(req, "include");
  if (raw === undefined) return { ok: true, value: false };
  let vector = false;
  for (const item of raw.split(",")) {
    const v = item.trim();
    if (!INCLUDE_VALUES.includes(v)) return { ok: false, reply: errorList(400, `unrecognized property '${v}' in ?include list`) };
    if (v === "vector") vector = true;
  }
  return { ok: true, value: vector };
}

export function uuidPathParam(req: DoubleRequest): Parsed<string> {
  const id = parseUuid(req.params.id);
  if (!id) return { ok: false, reply: frameworkError(601, `id in path must be of type uuid: "${req.params.id}"`) };
  return { ok: true, value: id };
}

export function uuidErrorText(text: string): string {
  const len = text.replace(/^urn:uuid:/, "").length;
  return [32, 36, 38].includes(len) ? "invalid UUID format" : `invalid UUID length: ${len}`;
}

/** Sorts a listing; `strictOrder` servers refuse an unknown order, current ones take it as ascending. */
export function sortObjects(state: ClassState, objects: readonly StoredObject[], sortRaw: string, orderRaw: string | undefined, strictOrder: boolean): Parsed<StoredObject[]> {
  const paths = sortRaw.split(",").map((s) => s.trim());
  const orders = (orderRaw ?? "").split(",").map((s) => s.trim());
  for (const [i, path] of paths.entries()) {
    const known = path.startsWith("_")
      ? ["_id", "_creationTimeUnix", "_lastUpdateTimeUnix"].includes(path)
      : (state.def.properties ?? []).some((p) => p.name === path);
    if (!known) return { ok: false, reply: errorList(422, `sort parameter at position ${i}: no such prop with name '${path}' found in class '${state.def.class}' in the schema. Check your schema files for which properties in this class are available`) };
    const o = orders[i];
    if (strictOrder && o && o !== "asc" && o !== "desc") return { ok: false, reply: errorList(422, `sort parameter at position ${i}: invalid order '${o}', possible values: asc, desc`) };
  }
  const keys = paths.map((path, i) => ({ path, desc: orders[i] === "desc" }));
  return { ok: true, value: [...objects].sort((a, b) => compareForSort(state, a, b, keys)) };
}
