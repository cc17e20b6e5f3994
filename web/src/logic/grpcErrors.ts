// How the gRPC API's JSON form fails. Only a 404 (the route is unknown: a server before 1.38.3, or the
// road switched off) or a 415, or a Connect `unimplemented`, means the road is absent. Everything else
// is a failure of that one call: the server answers a missing tenant, a bad filter and even an invalid
// API key with 500 and its own text, which is the part worth showing.
import { RoadAbsentError } from "./roads";
import { errorHint } from "./failure";
import { memberOf } from "./records";

// A failed call: the status line as the message, the server's own text as the detail, and the line
// that says what a refused key or role means.
export class WeaviateCallError extends Error {
  constructor(
    message: string,
    readonly detail: string,
    readonly hint: string | undefined,
  ) {
    super(message);
  }
}

// The {"code", "message"} of a Connect error; a body that is no such document has neither.
export function connectErrorOf(text: string): { code: string; message: string } {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return { code: "", message: "" };
  }
  const code = memberOf(body, "code");
  const message = memberOf(body, "message");
  return { code: typeof code === "string" ? code : "", message: typeof message === "string" ? message : "" };
}

// The key was refused, although the status says 500.
const KEY_REFUSED = /invalid api key|anonymous access not enabled|unauthorized/i;

export function grpcFailureOf(status: number, statusText: string, bodyText: string): Error {
  const { code, message } = connectErrorOf(bodyText);
  if (status === 404 || status === 415 || code === "unimplemented") return new RoadAbsentError("grpc");
  const line = "Weaviate returned " + status + " " + statusText;
  const hint = errorHint(KEY_REFUSED.test(message) ? "Weaviate returned 401" : line);
  return new WeaviateCallError(line, message, hint);
}

// The answer when it is ok; otherwise fails with RoadAbsentError or a WeaviateCallError.
export async function ensureGrpcAnswered(response: Response): Promise<Response> {
  if (response.ok) return response;
  let text = "";
  try {
    text = await response.text();
  } catch {
    // An unreadable body tells nothing beyond the status.
  }
  throw grpcFailureOf(response.status, response.statusText, text);
}
