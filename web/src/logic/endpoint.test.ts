import { describe, expect, it } from "vitest";
import { endpointHostOf, normalizeEndpoint } from "./endpoint";

describe("normalizeEndpoint", () => {
  it.each([
    ["", "http://localhost:8083"],
    ["   ", "http://localhost:8083"],
    ["localhost", "http://localhost"],
    ["LOCALHOST:8080", "http://LOCALHOST:8080"],
    ["127.0.0.1:8080", "http://127.0.0.1:8080"],
    ["[::1]", "http://[::1]"],
    ["localhost:8080/", "https://localhost:8080"],
    ["localhost:8080/v1/schema", "https://localhost:8080"],
    ["10.0.0.5:8080", "https://10.0.0.5:8080"],
    [" https://10.0.0.5/v1/objects/ ", "https://10.0.0.5"],
    ["http://localhost:8080/v1/", "http://localhost:8080"],
    ["http://localhost:8080/V1/GraphQL", "http://localhost:8080"],
    ["http://localhost:8080/v1/batch/objects", "http://localhost:8080"],
    ["http://localhost:8080/v1/batch", "http://localhost:8080/v1/batch"],
    ["http://localhost:8080/v1/schema/Article", "http://localhost:8080/v1/schema/Article"],
    ["http://localhost:8080//", "http://localhost:8080/"],
    ["http://localhost:8080/v1/v1", "http://localhost:8080/v1"],
    // scheme letters stay as typed; a port without digits is no loopback form
    ["HTTPS://Abc.C0.Europe.GCP.weaviate.cloud", "HTTPS://Abc.C0.Europe.GCP.weaviate.cloud"],
    ["localhost:", "https://localhost:"],
    ["\tlocalhost:8083\n", "http://localhost:8083"],
  ])("%j gives %s", (typed, expected) => {
    expect(normalizeEndpoint(typed)).toBe(expected);
  });
});

describe("endpointHostOf", () => {
  it.each([
    ["http://localhost:8083", "localhost"],
    ["http://LOCALHOST:8080", "localhost"],
    ["http://[::1]:8080", "[::1]"],
    ["https://Abc.c0.Europe-West3.gcp.weaviate.cloud/v1/batch", "abc.c0.europe-west3.gcp.weaviate.cloud"],
    ["https://::1", ""],
    ["https://my host:8080", ""],
  ])("%s has host %j", (baseUrl, host) => {
    expect(endpointHostOf(baseUrl)).toBe(host);
  });

  it("is empty for the typed ::1, which normalises to an unparsable URL", () => {
    expect(endpointHostOf(normalizeEndpoint("::1"))).toBe("");
  });
});
