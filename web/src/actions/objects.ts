// Actions of the Objects tab: listing, search, editing and deleting objects.
import type { ActionContext } from "../view";

export interface ObjectsActions {
  // Lists the objects of a class (by default the current one); a click on the Objects tab runs it.
  loadObjects?(className?: string): Promise<void>;
}

export function createObjectsActions(_ctx: ActionContext): ObjectsActions {
  return {};
}
