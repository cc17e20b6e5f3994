// How a failed action turns into the text it shows.
import { errorDetailOf, withDetail } from "./errorDetail";

export const TOO_DEEP = "This JSON is nested more deeply than the workbench can read.";

// The failure's own message when it is an error object that has one, else the action's fallback text,
// followed by the server's reason where the failure carries one. A plain value (such as a refused host
// command) carries no message worth showing. Running out of stack while reading or walking JSON (an
// answer nested tens of thousands of levels deep) says so in words.
export function failureMessage(failure: unknown, fallback: string): string {
  if (failure instanceof RangeError && /call stack|stack overflow|too much recursion/i.test(failure.message)) return TOO_DEEP;
  if (!(failure instanceof Error) || failure.message === "") return fallback;
  const detail = (failure as { detail?: unknown }).detail;
  return withDetail(failure.message, typeof detail === "string" && detail !== "" ? detail : undefined);
}

// No answer, because the server's certificate is signed by no authority the program trusts; the message
// is the host's usual text for a failed send.
export class UntrustedCertificateError extends Error {}

// An answer outside 200-299: the status line as the message, the server's reason from the body.
export class StatusFailure extends Error {
  readonly detail: string | undefined;
  constructor(response: Response, body: string) {
    super("Weaviate returned " + response.status + " " + response.statusText);
    this.detail = errorDetailOf(body);
  }
}

// The body of an answer that is refused, or "" when it cannot be read.
export async function refusalText(response: Response): Promise<string> {
  try {
    return await response.text();
  } catch {
    return "";
  }
}

// Fails with the status line, and the server's reason, for any answer outside 200-299.
export async function ensureOk(response: Response): Promise<Response> {
  if (!response.ok) throw new StatusFailure(response, await refusalText(response));
  return response;
}

const HINTS: Readonly<Record<string, string>> = {
  "401": "Weaviate did not accept this API key.",
  "403": "This API key's role does not allow this action.",
};

// The gRPC API's JSON form answers a refused key with 500 and this in its reason.
const KEY_REFUSED = /\b(invalid api key|anonymous access not enabled)\b/i;

// What a refusal of the key (401) or of its role (403) means, for the line under the message; also a
// 500 whose reason says the key was refused.
export function errorHint(message: string, detail?: string): string | undefined {
  const status = /^Weaviate returned (\d{3})\b/.exec(message)?.[1];
  if (status === "500" && detail !== undefined && KEY_REFUSED.test(detail)) return HINTS["401"];
  return status === undefined ? undefined : HINTS[status];
}
