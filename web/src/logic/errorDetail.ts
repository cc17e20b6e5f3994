// The server's own reason for a refusal, read from the body of an answer outside 200-299, so that the
// user can tell what to fix. Weaviate words it in one of three shapes: its error list
// {"error": [{"message"}]}, GraphQL's {"errors": [{"message"}]}, or the framework's {"message"}.
// A failure's text carries it on the lines after its first (see withDetail).
import { isRecord, memberOf } from "./records";

const DETAIL_LIMIT = 500;
// A body beyond this is no error body of Weaviate's; it is not parsed at all.
const PARSE_LIMIT = 1 << 20;

// Weaviate wraps some object errors in its internal form "msg:<context> code:<number> err:<cause>"
// (a role's refusal names the same text twice there); the reader wants the context and the cause.
const WRAPPED = /^msg:(.*) code:\d+ err:(.*)$/s;

function unwrapped(message: string): string {
  const match = WRAPPED.exec(message);
  if (match === null) return message;
  const [, context, cause] = match;
  return cause.includes(context) ? cause : context + ": " + cause;
}

function messagesOf(list: unknown): string[] {
  if (!Array.isArray(list)) return [];
  return list.map((item) => memberOf(item, "message")).filter((message): message is string => typeof message === "string");
}

// The messages joined by "; " and cut to DETAIL_LIMIT characters; undefined when the body carries none.
export function errorDetailOf(body: string): string | undefined {
  if (body.length > PARSE_LIMIT) return undefined;
  let document: unknown;
  try {
    document = JSON.parse(body);
  } catch {
    return undefined;
  }
  if (!isRecord(document)) return undefined;
  const messages = [...messagesOf(document.error), ...messagesOf(document.errors)];
  if (typeof document.message === "string") messages.push(document.message);
  const detail = messages.map((message) => unwrapped(message.trim())).filter((message) => message !== "").join("; ");
  if (detail === "") return undefined;
  return detail.length > DETAIL_LIMIT ? detail.slice(0, DETAIL_LIMIT - 1) + "…" : detail;
}

// A failure's text with the server's reason on its own line after the message.
export function withDetail(message: string, detail: string | undefined): string {
  return detail === undefined ? message : message + "\n" + detail;
}

// The message (the first line) and the server's reason (the rest, if any) of a failure's text.
export function splitDetail(text: string): { message: string; detail: string | undefined } {
  const end = text.indexOf("\n");
  return end < 0 ? { message: text, detail: undefined } : { message: text.slice(0, end), detail: text.slice(end + 1) };
}
