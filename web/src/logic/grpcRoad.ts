// The calls of the gRPC API's JSON form: a message out, the answer read back as the other roads give
// theirs. A refusal that says the road is absent fails with RoadAbsentError, so that the road chooser
// can move on; any other failure is the call's own (grpcErrors.ts).
import type { ClassRecord, JsonObject, JsonValue, ObjectRecord, TenantRecord } from "../types";
import type { WorkbenchFetch } from "../transport/workbenchFetch";
import { objectUrl, type RequestScope } from "./requestScope";
import { GRPC_HEADERS, decodeGrpcMessage, encodeGrpcMessage, grpcUrl, type GrpcMethod } from "./grpcCodec";
import { grpcCountRequest, grpcSearchRequest, grpcTenantsRequest, multiTargetReferences, type GrpcRead } from "./grpcRequest";
import { grpcCountOf, grpcRecordsOf, grpcTenantsOf } from "./grpcAnswer";
import { ensureGrpcAnswered } from "./grpcErrors";
import { ensureOk } from "./failure";
import { memberOf } from "./records";
import { RoadAbsentError } from "./roads";

export interface GrpcEndpoint {
  baseUrl: string;
  authHeaders: Readonly<Record<string, string>>;
  fetch: WorkbenchFetch;
  signal?: AbortSignal;
}

// A page's request to a server without this road fails before it is sent: the server's CORS rules
// do not allow Connect-Protocol-Version, so the browser refuses the preflight and the page learns no
// status at all. Such a failure counts as the road's absence, for the connection: a network failure
// looks the same, but then the other roads fail too, and the next connect asks again.
async function send(endpoint: GrpcEndpoint, method: GrpcMethod, message: unknown): Promise<Response> {
  try {
    return await endpoint.fetch(grpcUrl(endpoint.baseUrl, method), {
      method: "POST",
      headers: { ...GRPC_HEADERS, ...endpoint.authHeaders },
      body: encodeGrpcMessage(message),
      signal: endpoint.signal,
      untold: true,
    });
  } catch (failure) {
    if (failure instanceof TypeError && endpoint.signal?.aborted !== true) throw new RoadAbsentError("grpc", true, failure.message);
    throw failure;
  }
}

async function call(endpoint: GrpcEndpoint, method: GrpcMethod, message: unknown): Promise<unknown> {
  const response = await ensureGrpcAnswered(await send(endpoint, method, message));
  return decodeGrpcMessage(await response.text());
}

// At most this many objects are read by id at once.
const READS_AT_ONCE = 6;

// `read` of each item, at most `width` at a time, the results in the items' order. After a failure no
// further item is read.
async function inTurns<T, R>(items: readonly T[], width: number, read: (item: T) => Promise<R>): Promise<R[]> {
  const results: R[] = new Array<R>(items.length);
  let next = 0;
  let failed = false;
  const worker = async () => {
    while (next < items.length && !failed) {
      const index = next++;
      try {
        results[index] = await read(items[index]);
      } catch (failure) {
        failed = true;
        throw failure;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(width, items.length) }, worker));
  return results;
}

// The properties this road cannot give whole (references to several classes) taken from each object's
// REST record, in their stored order, or left out where that record has none. An object deleted since
// the page was read is left out of the page.
async function withValuesReadById(endpoint: GrpcEndpoint, scope: RequestScope, records: ObjectRecord[], names: readonly string[]) {
  if (names.length === 0) return records;
  const completed = await inTurns(records, READS_AT_ONCE, async (record): Promise<ObjectRecord | null> => {
    const url = objectUrl(endpoint.baseUrl, scope, String(record.id), true);
    const response = await endpoint.fetch(url, { method: "GET", headers: endpoint.authHeaders, signal: endpoint.signal });
    if (response.status === 404) return null;
    const stored = memberOf(await (await ensureOk(response)).json(), "properties");
    const properties: JsonObject = { ...record.properties };
    for (const name of names) {
      const value = memberOf(stored, name) as JsonValue | undefined;
      if (value === undefined) delete properties[name];
      else properties[name] = value;
    }
    return { ...record, properties };
  });
  return completed.filter((record): record is ObjectRecord => record !== null);
}

// The objects of a page or a search, as REST records of the read's class (and tenant); whole objects
// with every value the REST record holds.
export async function grpcSearch(endpoint: GrpcEndpoint, read: GrpcRead): Promise<ObjectRecord[]> {
  const reply = await call(endpoint, "Search", grpcSearchRequest(read));
  const records = grpcRecordsOf(reply, read.target.className, read.target.tenant);
  if (Array.isArray(read.properties)) return records;
  const cls = (read.properties as { wholeObjectsOf: ClassRecord }).wholeObjectsOf;
  return withValuesReadById(endpoint, read.target, records, multiTargetReferences(cls));
}

export async function grpcCount(endpoint: GrpcEndpoint, scope: RequestScope): Promise<number | null> {
  return grpcCountOf(await call(endpoint, "Aggregate", grpcCountRequest(scope)));
}

export async function grpcTenants(endpoint: GrpcEndpoint, className: string): Promise<TenantRecord[] | null> {
  return grpcTenantsOf(await call(endpoint, "TenantsGet", grpcTenantsRequest(className)));
}
