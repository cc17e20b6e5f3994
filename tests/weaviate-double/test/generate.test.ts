// Generated data sets: the shape of what --generate builds, that it is the same every time, and a run at the
// scale it is meant for.

import { describe, expect, it } from "vitest";
import { parseGenerate } from "../src/db/generate.js";
import { startWeaviateDouble, type GeneratePlan } from "../src/index.js";
import { call, classNames, data, gql } from "./helpers.js";

async function withGenerated(plan: GeneratePlan, run: (d: Awaited<ReturnType<typeof startWeaviateDouble>>) => Promise<void>) {
  const d = await startWeaviateDouble({ port: 0, generate: plan });
  try {
    await run(d);
  } finally {
    await d.close();
  }
}

describe("--generate", () => {
  it.each([
    ["classes:3,objects:10", { classes: 3, objects: 10, properties: undefined }],
    ["objects:5, classes:1,properties:2", { classes: 1, objects: 5, properties: 2 }],
  ])("reads %s", (text, plan) => {
    expect(parseGenerate(text)).toEqual(plan);
  });

  it.each([
    ["classes:3", "--generate needs both classes:N and objects:M"],
    ["classes:0,objects:5", "--generate: objects need at least one class"],
    ["classes:x,objects:5", "--generate takes classes:N,objects:M[,properties:P]"],
    ["classes:1,objects:5,colour:2", "--generate takes classes:N,objects:M[,properties:P]"],
    ["classes:200000,objects:5", "--generate: classes may be at most 100000"],
  ])("refuses %s", (text, message) => {
    expect(() => parseGenerate(text)).toThrow(message);
  });

  it("spreads the objects over the classes, each with properties of every kind, and replaces the seed", async () => {
    await withGenerated({ classes: 3, objects: 10, properties: 6 }, async (d) => {
      expect(classNames(await call(d, "GET", "/v1/schema"))).toEqual(["Generated1", "Generated2", "Generated3"]);
      const cls = (await call(d, "GET", "/v1/schema/Generated1")).json as { properties: Array<{ name: string; dataType: string[] }> };
      expect(cls.properties.map((p) => `${p.name}:${p.dataType[0]}`)).toEqual(["text1:text", "int2:int", "number3:number", "boolean4:boolean", "date5:date", "text6:text"]);
      const counts = data(await gql(d, "{ Aggregate { Generated1 { meta { count } } Generated2 { meta { count } } Generated3 { meta { count } } } }")).Aggregate;
      expect([counts.Generated1, counts.Generated2, counts.Generated3].map((c: Array<{ meta: { count: number } }>) => c[0].meta.count)).toEqual([4, 3, 3]);
      // Objects 0, 3, 6 and 9 land in the first class; the even ones have boolean4 true.
      const filtered = data(await gql(d, '{ Get { Generated1(where: {path: ["boolean4"], operator: Equal, valueBoolean: true}) { int2 } } }')).Get.Generated1;
      expect(filtered).toEqual([{ int2: 1 }, { int2: 187 }]);
    });
  });

  it("builds the same data every time, also after a reset", async () => {
    const listing = async (d: Awaited<ReturnType<typeof startWeaviateDouble>>) => (await call(d, "GET", "/v1/objects?class=Generated2&limit=50&include=vector")).text;
    let first = "";
    await withGenerated({ classes: 2, objects: 40 }, async (d) => {
      first = await listing(d);
      await call(d, "DELETE", "/v1/schema/Generated2");
      await call(d, "POST", "/__double/reset");
      expect(await listing(d)).toBe(first);
    });
    await withGenerated({ classes: 2, objects: 40 }, async (d) => expect(await listing(d)).toBe(first));
  });

  it("holds 1,000 classes and 100,000 objects, with GraphQL's default page of 100", async () => {
    await withGenerated({ classes: 1000, objects: 100000 }, async (d) => {
      const nodes = (await call(d, "GET", "/v1/nodes?output=verbose")).json as { nodes: Array<{ stats: { objectCount: number; shardCount: number } }> };
      expect(nodes.nodes[0].stats).toEqual({ objectCount: 100000, shardCount: 1000 });
      expect(data(await gql(d, "{ Get { Generated0001 { text1 } } }")).Get.Generated0001).toHaveLength(100);
      expect(process.memoryUsage().rss).toBeLessThan(1024 * 1024 * 1024);
    });
  });
});
