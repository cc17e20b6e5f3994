// Actions of the Insert tab: mode changes, template reset, file import and submission.
import type { ActionContext } from "../view";

export interface InsertActions {}

export function createInsertActions(_ctx: ActionContext): InsertActions {
  return {};
}
