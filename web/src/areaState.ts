// How an area of the workbench holds its state: one record per area, kept by a reducer of its own, and
// changed only through the setters made here from the area's initial value (one per member, stable for
// the page's life) and the named changes its area module builds on them. A change that leaves a member
// as it was keeps the record, so nothing draws again.
import { useMemo, useReducer } from "preact/hooks";

export type Setter<T> = (value: T | ((previous: T) => T)) => void;

// setObjects for objects, setResultLimit for resultLimit, ...
export type SettersOf<S> = { [K in keyof S as `set${Capitalize<K & string>}`]-?: Setter<S[K]> };

// One member's new value, or how to make it from the value before.
export type Change<S> = { [K in keyof S]: readonly [K, S[K] | ((previous: S[K]) => S[K])] }[keyof S];

export function applyChange<S>(state: S, [key, value]: Change<S>): S {
  const next = typeof value === "function" ? (value as (previous: S[keyof S]) => S[keyof S])(state[key]) : value;
  return Object.is(next, state[key]) ? state : { ...state, [key]: next };
}

export function settersOf<S extends object>(initial: S, change: (change: Change<S>) => void): SettersOf<S> {
  const setters: Record<string, Setter<unknown>> = {};
  for (const key of Object.keys(initial)) {
    setters["set" + key[0].toUpperCase() + key.slice(1)] = (value) => change([key, value] as unknown as Change<S>);
  }
  return setters as unknown as SettersOf<S>;
}

export function useArea<S extends object>(initial: S): [S, SettersOf<S>] {
  const [state, dispatch] = useReducer<S, Change<S>>(applyChange, initial);
  const set = useMemo(() => settersOf(initial, dispatch), []);
  return [state, set];
}

// `compute` again only when one of its arguments changed (compared with Object.is); else the last
// result, the same object, so that what is drawn from it need not draw again.
export function lastOf<A extends readonly unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: { args: A; result: R } | undefined;
  return (...args) => {
    if (last === undefined || args.some((value, index) => !Object.is(value, last!.args[index]))) {
      last = { args, result: compute(...args) };
    }
    return last.result;
  };
}
