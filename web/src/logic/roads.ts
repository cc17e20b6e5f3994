// Which road serves a read of objects on this connection. GraphQL while the server has it, else the
// gRPC API's JSON form, else the REST Search API, else plain REST (the listing, the tenant listing):
// each read names the roads that can serve it, and the first one not known to be absent serves it. A
// road is known absent from the server's first refusal of it, and only for the connection that refused:
// the next connection asks every road again. The actions hand over one way per road and never choose.

export type Road = "graphql" | "grpc" | "restSearch" | "rest";

export type ObjectRead =
  // A page of a class without a filter (sorted or not), the map's vectors, an unfiltered export page:
  // the REST listing, as always.
  | "listing"
  // A page with a filter, a filtered export page.
  | "filteredListing"
  // Keyword, hybrid and semantic search.
  | "search"
  // A search from a vector or from an object.
  | "vectorSearch"
  // The objects of a class, with or without a filter.
  | "count"
  | "tenants";

const ROADS_OF: Readonly<Record<ObjectRead, readonly Road[]>> = {
  listing: ["rest"],
  filteredListing: ["graphql", "grpc"],
  search: ["graphql", "grpc", "restSearch"],
  vectorSearch: ["graphql", "grpc", "restSearch"],
  count: ["graphql", "grpc", "restSearch"],
  tenants: ["rest", "grpc"],
};

// A road refused the read in a way that says it cannot serve it: absent or switched off (`lasting`:
// for the rest of the connection), or refusing this key's role where another road may not (this read
// only).
export class RoadAbsentError extends Error {
  constructor(
    readonly road: Road,
    readonly lasting = true,
    message = "The " + road + " road is not available on this server",
  ) {
    super(message);
  }
}

// What is known of one connection: the roads it refused for good.
export interface RoadMemory {
  connection: unknown;
  absent: readonly Road[];
}

export const NO_ROAD_MEMORY: RoadMemory = { connection: null, absent: [] };

// The roads known absent on `connection`; none for a connection other than the one that refused.
export function absentRoads(memory: RoadMemory, connection: unknown): readonly Road[] {
  return memory.connection === connection && connection !== null ? memory.absent : [];
}

export function withAbsentRoad(memory: RoadMemory, connection: unknown, road: Road): RoadMemory {
  const absent = absentRoads(memory, connection);
  return absent.includes(road) ? memory : { connection, absent: [...absent, road] };
}

// The roads that may serve `read`, best first, leaving out those known absent.
export function roadsFor(read: ObjectRead, absent: readonly Road[]): Road[] {
  return ROADS_OF[read].filter((road) => !absent.includes(road));
}

export interface RoadKnowledge {
  absent(): readonly Road[];
  // Called once per road the server refused for good.
  learnAbsent(road: Road): void;
}

// Runs `read` on the first road that serves it: a road's RoadAbsentError moves it to the next one (and a
// lasting one is remembered); any other failure is the read's own. When no road is left, fails with
// `noRoad` of the refusals met (none when every road was known absent before).
export async function readOnRoads<T>(
  read: ObjectRead,
  ways: Partial<Record<Road, () => Promise<T>>>,
  knowledge: RoadKnowledge,
  noRoad: (refusals: readonly RoadAbsentError[]) => Error,
): Promise<T> {
  const refusals: RoadAbsentError[] = [];
  for (const road of roadsFor(read, knowledge.absent())) {
    const way = ways[road];
    if (way === undefined) continue;
    try {
      return await way();
    } catch (failure) {
      if (!(failure instanceof RoadAbsentError) || failure.road !== road) throw failure;
      if (failure.lasting) knowledge.learnAbsent(road);
      refusals.push(failure);
    }
  }
  throw noRoad(refusals);
}
