import { describe, expect, it } from "vitest";
import { grpcCountOf, grpcRecordOf, grpcRecordsOf, grpcTenantsOf, propertyValueOf } from "./grpcAnswer";
import { float32Base64, float32sOf } from "./grpcCodec";
import { recorded } from "./fixtures/grpcExchanges";

const answer = (name: string) => recorded(name).response.body;
const firstResult = (name: string) => (answer(name) as { results: unknown[] }).results[0];

describe("grpcRecordOf", () => {
  it("reads every property type as the REST record of the same object has it", () => {
    // The object as the REST API returned it when it was created; the road has no blob and asked for
    // no times, vector or references here.
    const rest = answer("setup: Shelf object") as Record<string, unknown>;
    const { blob, hasArticle, ...restProperties } = rest.properties as Record<string, unknown>;
    expect([blob, hasArticle]).not.toContain(undefined);
    const record = grpcRecordOf(firstResult("Search typed properties"), "Shelf", undefined);
    expect(record.properties).toEqual(restProperties);
    expect(record.id).toBe(rest.id);
    expect(record.class).toBe("Shelf");
    expect(record.vector).toEqual(rest.vector);
    expect(record).not.toHaveProperty("creationTimeUnix");
    expect(record).not.toHaveProperty("metadata");
  });

  it("reads a blob asked by name as the REST record's base64 text", () => {
    const rest = answer("setup: Shelf object") as { properties: Record<string, unknown> };
    const { hasArticle, ...restProperties } = rest.properties;
    expect(hasArticle).toBeDefined();
    // The typed answer as Weaviate writes a blob named in nonRefProperties: the stored text as it is.
    const result = structuredClone(firstResult("Search typed properties")) as { properties: { nonRefProps: { fields: Record<string, unknown> } } };
    result.properties.nonRefProps.fields.blob = { blobValue: rest.properties.blob };
    expect(grpcRecordOf(result, "Shelf", undefined).properties).toEqual(restProperties);
  });

  it("turns references into the REST record's beacons", () => {
    const record = grpcRecordOf(firstResult("Search references"), "Shelf", undefined);
    const rest = answer("setup: Shelf object") as { properties: Record<string, unknown> };
    expect(record.properties).toEqual({ label: "first shelf", hasArticle: rest.properties.hasArticle });
  });

  it("leaves out a property the object has no value of, and keeps an empty list", () => {
    const records = grpcRecordsOf(answer("Search sort desc"), "Article", undefined);
    expect(records.map((record) => record.id)).toEqual(["00000000-0000-4000-8000-00000000001e", "00000000-0000-4000-8000-00000000001d"]);
    expect(records[0].properties).toMatchObject({ tags: [], wordCount: 130, score: 7.5 });
    const missing = grpcRecordOf(
      { properties: { nonRefProps: { fields: { score: { nullValue: null }, title: { textValue: "" } } } }, metadata: { id: "a" } },
      "Article",
      undefined,
    );
    expect(missing.properties).toEqual({ title: "" });
  });

  it("takes the times only where the answer says they are there, as numbers", () => {
    const record = grpcRecordOf(firstResult("Search page"), "Article", undefined);
    expect(record).toMatchObject({ creationTimeUnix: 1799058566392, lastUpdateTimeUnix: 1799058566392, id: "00000000-0000-4000-8000-000000000004" });
  });

  it("reads named vectors from their bytes, and a class's own vector", () => {
    const named = grpcRecordOf(firstResult("Search vectors named"), "Recipe", undefined);
    expect(named.vectors).toMatchObject({ flavor: [0, 0.891, 0.808] });
    expect((named.vectors as Record<string, number[]>).text_vec).toHaveLength(64);
    expect(named).not.toHaveProperty("vector");
    const plain = grpcRecordOf(firstResult("Search vector default"), "Plain", undefined);
    expect(plain.vector).toEqual([0, 0.891, 0.808]);
    expect(plain).not.toHaveProperty("vectors");
  });

  it("keeps a search hit's measures under metadata, and the tenant it was read in", () => {
    const near = grpcRecordOf(firstResult("Search nearText"), "Article", undefined);
    expect(near.metadata).toEqual({ distance: 0.273727, certainty: 0.86313653 });
    const hybrid = grpcRecordOf(firstResult("Search hybrid alpha"), "Article", undefined);
    expect(hybrid.metadata).toEqual({ score: 1 });
    expect(grpcRecordsOf(answer("Search tenant"), "Ledger", "t1")[0]).toMatchObject({ tenant: "t1", properties: { entry: "e0", amount: 0 } });
  });

  it("gives no records for an answer without results, and no id for one not asked", () => {
    expect(grpcRecordsOf({}, "Article", undefined)).toEqual([]);
    expect(grpcRecordsOf(null, "Article", undefined)).toEqual([]);
    expect(grpcRecordOf({ metadata: { id: "" } }, "Article", undefined)).toEqual({ class: "Article", properties: {} });
  });
});

describe("propertyValueOf", () => {
  it.each([
    [{ intValue: "-9007199254740991" }, -9007199254740991],
    [{ listValue: { intValues: { values: "AQAAAAAAAAD//////////w==" } } }, [1, -1]],
    [{ listValue: { numberValues: { values: "AAAAAAAA4D8AAAAAAAD0Pw==" } } }, [0.5, 1.25]],
    [{ listValue: { uuidValues: { values: ["u"] } } }, ["u"]],
    [{ blobValue: "aGVsbG8=" }, "aGVsbG8="],
    [{ objectValue: { fields: { data: { blobValue: "AAE=" } } } }, { data: "AAE=" }],
    [{ listValue: {} }, []],
    [{ objectValue: { fields: { a: { listValue: { objectValues: { values: [{ fields: { b: { nullValue: null } } }] } } } } } }, { a: [{}] }],
    [{ something: 1 }, undefined],
  ])("reads %j", (value, expected) => {
    expect(propertyValueOf(value)).toEqual(expected);
  });
});

describe("vector bytes", () => {
  it("write a vector as the recorded request had it and read it back", () => {
    expect(float32Base64([0.1, 0.2, 0.3])).toBe("zczMPc3MTD6amZk+");
    expect(float32sOf("zczMPc3MTD6amZk+")).toEqual([0.1, 0.2, 0.3]);
    expect(float32sOf("")).toEqual([]);
    // Some float32 values need nine digits.
    const nine = [Math.fround(9 / 89), Math.fround(1 / 3)];
    expect(float32sOf(float32Base64(nine))).toEqual([0.101123594, 0.33333334]);
  });
});

describe("grpcCountOf and grpcTenantsOf", () => {
  it("read the count as a number and the tenants in today's words", () => {
    expect(grpcCountOf(answer("Aggregate filter And"))).toBe(5);
    expect(grpcCountOf({ singleResult: {} })).toBeNull();
    expect(grpcTenantsOf(answer("TenantsGet"))).toEqual([
      { name: "t1", state: "ACTIVE" },
      { name: "t2", state: "INACTIVE" },
    ]);
    expect(grpcTenantsOf({})).toBeNull();
  });
});
