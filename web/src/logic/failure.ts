// How a failed action turns into the text it shows.

// The failure's own message when it is an error object that has one, else the action's fallback text.
// A plain value (such as a refused host command) carries no message worth showing.
export function failureMessage(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message !== "" ? failure.message : fallback;
}

// Fails with the status line for any answer outside 200-299; the body of such an answer is never shown.
export function ensureOk(response: Response): Response {
  if (!response.ok) throw new Error("Weaviate returned " + response.status + " " + response.statusText);
  return response;
}

const HINTS: Readonly<Record<string, string>> = {
  "401": "Weaviate did not accept this API key.",
  "403": "This API key's role does not allow this action.",
};

// What a refusal of the key (401) or of its role (403) means, for the line under the message.
export function errorHint(message: string): string | undefined {
  const status = /^Weaviate returned (\d{3})\b/.exec(message)?.[1];
  return status === undefined ? undefined : HINTS[status];
}
