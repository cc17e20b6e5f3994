import { describe, expect, it } from "vitest";
import { RoadAbsentError } from "./roads";
import { ensureGrpcAnswered } from "./grpcErrors";
import { errorHint, failureMessage } from "./failure";
import { splitDetail } from "./errorDetail";
import { recorded } from "./fixtures/grpcExchanges";

const answer = (status: number, body: string, statusText = "") =>
  ensureGrpcAnswered(new Response(body, { status, statusText })).then(
    () => undefined,
    (failure: unknown) => failure,
  );

describe("ensureGrpcAnswered", () => {
  it.each<[number, string, boolean]>([
    [404, "Not Found\n", true],
    [404, '{"code":404,"message":"path /v1/grpc-web/weaviate.v1.Weaviate/Search was not found"}', true],
    [415, "", true],
    [501, '{"code":"unimplemented","message":"method Search not implemented"}', true],
    [500, '{"code":"unknown","message":"tenant not found"}', false],
    [403, '{"code":"permission_denied","message":"rbac: forbidden"}', false],
    [503, "", false],
  ])("%i %s: the road is absent: %s", async (status, body, absent) => {
    const failure = await answer(status, body);
    expect(failure instanceof RoadAbsentError).toBe(absent);
    if (absent) expect(failure).toMatchObject({ road: "grpc", lasting: true });
  });

  it("lets an ok answer through", async () => {
    const response = new Response("{}", { status: 200 });
    await expect(ensureGrpcAnswered(response)).resolves.toBe(response);
  });

  it.each([
    ["Search unknown tenant", "Internal Server Error", undefined],
    ["Search (wrong key)", "Internal Server Error", "Weaviate did not accept this API key."],
    ["Search (no key)", "Internal Server Error", "Weaviate did not accept this API key."],
    ["Search (reader without roles)", "Forbidden", "This API key's role does not allow this action."],
  ])("shows %s as its status line, the server's text as the reason, and its hint", async (name, statusText, hint) => {
    const { status, body } = recorded(name).response;
    const text = failureMessage(await answer(status, JSON.stringify(body), statusText), "Search failed");
    const { message, detail } = splitDetail(text);
    expect(message).toBe("Weaviate returned " + status + " " + statusText);
    expect(detail).toBe((body as { message: string }).message);
    expect(errorHint(message, detail)).toBe(hint);
  });
});
