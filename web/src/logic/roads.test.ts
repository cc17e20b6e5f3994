import { describe, expect, it } from "vitest";
import {
  NO_ROAD_MEMORY,
  RoadAbsentError,
  absentRoads,
  readOnRoads,
  roadsFor,
  withAbsentRoad,
  type ObjectRead,
  type Road,
  type RoadMemory,
} from "./roads";
import { StatusFailure } from "./failure";

describe("roadsFor", () => {
  it.each<[ObjectRead, Road[], Road | undefined]>([
    ["search", [], "graphql"],
    ["search", ["graphql"], "grpc"],
    ["search", ["graphql", "grpc"], "restSearch"],
    ["search", ["graphql", "grpc", "restSearch"], undefined],
    ["vectorSearch", ["graphql"], "grpc"],
    ["filteredListing", [], "graphql"],
    ["filteredListing", ["graphql"], "grpc"],
    // REST Search cannot list without a query, nor the REST listing filter.
    ["filteredListing", ["graphql", "grpc"], undefined],
    ["count", ["graphql", "grpc"], "restSearch"],
    ["listing", [], "rest"],
    ["listing", ["graphql", "grpc"], "rest"],
    ["tenants", [], "rest"],
    ["tenants", ["rest"], "grpc"],
  ])("%s with %j absent goes through %s", (read, absent, road) => {
    expect(roadsFor(read, absent)[0]).toBe(road);
  });
});

describe("road memory", () => {
  it("holds for the connection that refused and for no other", () => {
    const first = {};
    const second = {};
    let memory: RoadMemory = withAbsentRoad(NO_ROAD_MEMORY, first, "graphql");
    memory = withAbsentRoad(memory, first, "grpc");
    expect(absentRoads(memory, first)).toEqual(["graphql", "grpc"]);
    expect(absentRoads(memory, second)).toEqual([]);
    // A refusal on the next connection starts afresh.
    expect(absentRoads(withAbsentRoad(memory, second, "grpc"), second)).toEqual(["grpc"]);
    expect(absentRoads(withAbsentRoad(NO_ROAD_MEMORY, null, "grpc"), null)).toEqual([]);
  });
});

function knowledgeOf(absent: Road[] = []) {
  return { learned: absent, absent: () => absent, learnAbsent: (road: Road) => void absent.push(road) };
}

const noRoad = (refusals: readonly RoadAbsentError[]) => new Error("no road after " + refusals.map((r) => r.road).join(","));

describe("readOnRoads", () => {
  it("moves on at each refusal and remembers the lasting ones", async () => {
    const knowledge = knowledgeOf();
    const tried: Road[] = [];
    const way = (road: Road, failure?: Error) => async () => {
      tried.push(road);
      if (failure !== undefined) throw failure;
      return road;
    };
    const served = await readOnRoads(
      "search",
      {
        graphql: way("graphql", new RoadAbsentError("graphql", false)),
        grpc: way("grpc", new RoadAbsentError("grpc")),
        restSearch: way("restSearch"),
      },
      knowledge,
      noRoad,
    );
    expect(served).toBe("restSearch");
    expect(tried).toEqual(["graphql", "grpc", "restSearch"]);
    // The refused role is this read's alone: GraphQL is asked again next time.
    expect(knowledge.learned).toEqual(["grpc"]);
    tried.length = 0;
    await readOnRoads("search", { graphql: way("graphql"), grpc: way("grpc") }, knowledge, noRoad);
    expect(tried).toEqual(["graphql"]);
  });

  it("never asks a road known absent, and skips a road the read has no way for", async () => {
    const tried: Road[] = [];
    const result = await readOnRoads(
      "filteredListing",
      { graphql: async () => void tried.push("graphql"), grpc: async () => void tried.push("grpc") },
      knowledgeOf(["graphql"]),
      noRoad,
    );
    expect(result).toBeUndefined();
    expect(tried).toEqual(["grpc"]);
    await expect(readOnRoads("count", { restSearch: async () => 7 }, knowledgeOf(), noRoad)).resolves.toBe(7);
  });

  it("fails with the read's own failure, or with noRoad when every road refused", async () => {
    const own = new StatusFailure(new Response(null, { status: 500, statusText: "Internal Server Error" }), "");
    const knowledge = knowledgeOf(["graphql"]);
    await expect(
      readOnRoads("search", { grpc: () => Promise.reject(own), restSearch: async () => "never" }, knowledge, noRoad),
    ).rejects.toBe(own);
    expect(knowledge.learned).toEqual(["graphql"]);
    await expect(
      readOnRoads("filteredListing", { graphql: () => Promise.reject(new RoadAbsentError("graphql")), grpc: () => Promise.reject(new RoadAbsentError("grpc")) }, knowledgeOf(), noRoad),
    ).rejects.toThrow("no road after graphql,grpc");
    // Another road's refusal inside a way is a failure of the read, not of this road.
    await expect(readOnRoads("search", { graphql: () => Promise.reject(new RoadAbsentError("grpc")) }, knowledgeOf(), noRoad)).rejects.toThrow(
      RoadAbsentError,
    );
  });
});
