// How the gRPC API's JSON form fails. Only a 404 (the route is unknown: a server before 1.38.3, or the
// road switched off) or a 415, or a Connect `unimplemented`, means the road is absent. Everything else
// is a failure of that one call, shown as any refusal is: the status line, and the server's own text
// from the Connect error ({"code", "message"}) as its reason. The server answers a missing tenant, a
// bad filter and even an invalid API key with 500.
import { RoadAbsentError } from "./roads";
import { StatusFailure, refusalText } from "./failure";
import { memberOf } from "./records";

function connectCodeOf(body: string): unknown {
  try {
    return memberOf(JSON.parse(body), "code");
  } catch {
    return undefined;
  }
}

export function grpcFailureOf(response: Response, body: string): Error {
  const absent = response.status === 404 || response.status === 415 || connectCodeOf(body) === "unimplemented";
  return absent ? new RoadAbsentError("grpc") : new StatusFailure(response, body);
}

// The answer when it is ok; otherwise fails with RoadAbsentError or the call's StatusFailure.
export async function ensureGrpcAnswered(response: Response): Promise<Response> {
  if (response.ok) return response;
  throw grpcFailureOf(response, await refusalText(response));
}
