import { describe, expect, it } from "vitest";
import { RoadAbsentError } from "./roads";
import { WeaviateCallError, grpcFailureOf } from "./grpcErrors";
import { recorded } from "./fixtures/grpcExchanges";

describe("grpcFailureOf", () => {
  it.each<[number, string, boolean]>([
    [404, "Not Found\n", true],
    [404, '{"code":404,"message":"path /v1/grpc-web/weaviate.v1.Weaviate/Search was not found"}', true],
    [415, "", true],
    [501, '{"code":"unimplemented","message":"method Search not implemented"}', true],
    [500, '{"code":"unknown","message":"tenant not found"}', false],
    [403, '{"code":"permission_denied","message":"rbac: forbidden"}', false],
    [503, "", false],
  ])("%i %s: the road is absent: %s", (status, body, absent) => {
    const failure = grpcFailureOf(status, "", body);
    expect(failure instanceof RoadAbsentError).toBe(absent);
    if (absent) expect(failure).toMatchObject({ road: "grpc", lasting: true });
  });

  it("shows the status line with the server's message as the detail", () => {
    const failure = grpcFailureOf(500, "Internal Server Error", '{"code":"unknown","message":"explorer: tenant not found: \\"zz\\""}');
    expect(failure).toBeInstanceOf(WeaviateCallError);
    expect(failure).toMatchObject({ message: "Weaviate returned 500 Internal Server Error", detail: 'explorer: tenant not found: "zz"', hint: undefined });
    expect(grpcFailureOf(502, "Bad Gateway", "<html>")).toMatchObject({ detail: "" });
  });

  it("gives a refused key the key's hint although the status is 500, and a refused role the role's", () => {
    for (const [name, hint] of [
      ["Search (wrong key)", "Weaviate did not accept this API key."],
      ["Search (reader without roles)", "This API key's role does not allow this action."],
    ]) {
      const { status, body } = recorded(name).response;
      expect(grpcFailureOf(status, "", JSON.stringify(body))).toMatchObject({ hint, detail: (body as { message: string }).message });
    }
    const unknownTenant = recorded("Search unknown tenant").response;
    expect(grpcFailureOf(unknownTenant.status, "", JSON.stringify(unknownTenant.body))).toMatchObject({ hint: undefined });
  });
});
