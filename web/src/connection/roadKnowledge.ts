// What this connection taught of the roads of reading objects (logic/roads.ts): the roads its server
// refused for good. A refusal met after another connect was made is not this connection's.
import type { ActionContext } from "../view";
import { absentRoads, type Road, type RoadKnowledge } from "../logic/roads";
import { rememberAbsentRoad } from "./area";

export function roadKnowledgeOf(ctx: ActionContext): RoadKnowledge {
  const { schema } = ctx.get().schema;
  return {
    absent: () => absentRoads(ctx.get().connection.roadMemory, schema),
    learnAbsent: (road: Road) => {
      if (ctx.get().schema.schema === schema) rememberAbsentRoad(ctx.set.connection, schema, road);
    },
  };
}
