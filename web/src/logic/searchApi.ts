// Which search API a server offers, told from how it refuses: GraphQL switched off (Weaviate Cloud
// clusters, newer self-hosted releases), and the REST Search API absent or switched off (older servers).
// Always judged on the message; a status alone also has other causes (an empty query is a 422 too).
import type { SchemaDocument } from "../types";
import { refusalText, StatusFailure } from "./failure";
import { isRecord } from "./records";
import { RoadAbsentError, absentRoads, type RoadMemory } from "./roads";

export const NO_SEARCH_API_MESSAGE =
  "This server offers no search API the workbench can use: GraphQL is switched off and the REST Search API is not available.";

export const GRAPHQL_OFF_NOTE =
  "This server has GraphQL switched off. The Objects tab searches through the REST Search API.";

export const GRAPHQL_OFF_GRPC_NOTE = "This server has GraphQL switched off. The Objects tab reads through the gRPC API.";

// The messages of an error body: {"error":[{"message":...}]} from Weaviate's handlers, or
// {"code":...,"message":...} from the API framework in front of them. Anything else has none.
export function errorMessagesOf(text: string): string[] {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return [];
  }
  if (!isRecord(body)) return [];
  const messages: string[] = [];
  if (typeof body.message === "string") messages.push(body.message);
  if (Array.isArray(body.error)) {
    for (const item of body.error) if (isRecord(item) && typeof item.message === "string") messages.push(item.message);
  }
  return messages;
}

const GRAPHQL_OFF: readonly { status: number; matches(message: string): boolean }[] = [
  { status: 422, matches: (message) => message.includes("graphql api is disabled") },
  // Namespaced clusters run without GraphQL.
  { status: 410, matches: (message) => message.includes("graphql api is not supported") },
  // A release without GraphQL at all has no such route.
  { status: 404, matches: (message) => /^path \S*\/v1\/graphql was not found$/.test(message) },
];

export function isGraphqlOffRefusal(status: number, bodyText: string): boolean {
  const messages = errorMessagesOf(bodyText).map((message) => message.trim().toLowerCase());
  return GRAPHQL_OFF.some((refusal) => refusal.status === status && messages.some(refusal.matches));
}

// The route is absent (older releases), or present but switched off.
export function isRestSearchUnavailable(status: number, bodyText: string): boolean {
  const messages = errorMessagesOf(bodyText);
  if (status === 404) return messages.some((message) => /^path \S+ was not found$/.test(message.trim()));
  if (status === 422) {
    return messages.some(
      (message) =>
        message.includes("EXPERIMENTAL_REST_SEARCH_ENABLED") ||
        (message.toLowerCase().includes("rest search api") && message.includes("not enabled")),
    );
  }
  return false;
}

export class GraphqlOffError extends RoadAbsentError {
  constructor() {
    super("graphql", true, "GraphQL is switched off on this server");
  }
}

// GraphQL needs read access to every collection; a key whose role reads only some is refused with 403
// although the REST roads would answer it.
export class GraphqlForbiddenError extends RoadAbsentError {
  constructor() {
    super("graphql", false, "GraphQL refused this key's role");
  }
}

// Like ensureOk for the search's GraphQL request, but a refusal because GraphQL is off throws
// GraphqlOffError, and one of the key's role GraphqlForbiddenError, so that the search can go another way.
export async function ensureGraphqlAnswered(response: Response): Promise<Response> {
  if (response.status === 403) throw new GraphqlForbiddenError();
  if (response.ok) return response;
  const text = await refusalText(response);
  if (GRAPHQL_OFF.some((refusal) => refusal.status === response.status) && isGraphqlOffRefusal(response.status, text)) {
    throw new GraphqlOffError();
  }
  throw new StatusFailure(response, text);
}

// A server may have only some REST Search routes (1.39 has near-text only): the others are absent.
export function restSearchModeMissing(mode: string): string {
  return "This server's REST Search API has no " + mode + " search.";
}

// Like ensureOk for a REST Search request of search mode `mode`, but a server without a usable REST
// Search API gets one clear message instead of a bare status: the mode's route is absent (404), or the
// whole API is switched off (422).
export async function ensureRestSearchAnswered(response: Response, mode: string): Promise<Response> {
  if (response.ok) return response;
  const text = await refusalText(response);
  if ((response.status === 404 || response.status === 422) && isRestSearchUnavailable(response.status, text)) {
    throw new Error(response.status === 404 ? restSearchModeMissing(mode) : NO_SEARCH_API_MESSAGE);
  }
  throw new StatusFailure(response, text);
}

// The GraphQL console's note where a read of the current connection found GraphQL off (a new connect
// brings a new schema document, so the knowledge does not outlive its connection): which road the
// Objects tab takes instead.
export function graphqlOffNote(memory: RoadMemory, schema: SchemaDocument | null): string | undefined {
  const absent = absentRoads(memory, schema);
  if (!absent.includes("graphql")) return undefined;
  return absent.includes("grpc") ? GRAPHQL_OFF_NOTE : GRAPHQL_OFF_GRPC_NOTE;
}
