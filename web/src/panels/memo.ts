// A component that draws again only when one of its props changed (compared with ===). The panels are
// functions of their props, so this is all they need of a memo; the compatibility layer that offers one
// would add several kilobytes of page script for nothing else.
import { type ComponentChild, type FunctionComponent, h } from "preact";

function sameProps(before: Record<string, unknown>, after: Record<string, unknown>): boolean {
  for (const name in before) if (!(name in after)) return false;
  for (const name in after) if (before[name] !== after[name]) return false;
  return true;
}

export function memo<P extends object>(component: FunctionComponent<P>): FunctionComponent<P> {
  return function Memoized(this: { props: P; shouldComponentUpdate?(next: P): boolean }, props: P): ComponentChild {
    this.shouldComponentUpdate = (next: P) => !sameProps(this.props as Record<string, unknown>, next as Record<string, unknown>);
    return h(component, props);
  };
}
