// The calls of the gRPC API's JSON form: a message out, the answer read back as the other roads give
// theirs. A refusal that says the road is absent fails with RoadAbsentError, so that the road chooser
// can move on; any other failure is the call's own (grpcErrors.ts).
import type { ObjectRecord, TenantRecord } from "../types";
import type { WorkbenchFetch } from "../transport/workbenchFetch";
import type { RequestScope } from "./requestScope";
import { GRPC_HEADERS, decodeGrpcMessage, encodeGrpcMessage, grpcUrl, type GrpcMethod } from "./grpcCodec";
import { grpcCountRequest, grpcSearchRequest, grpcTenantsRequest, type GrpcRead } from "./grpcRequest";
import { grpcCountOf, grpcRecordsOf, grpcTenantsOf } from "./grpcAnswer";
import { ensureGrpcAnswered } from "./grpcErrors";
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

// The objects of a page or a search, as REST records of the read's class (and tenant).
export async function grpcSearch(endpoint: GrpcEndpoint, read: GrpcRead): Promise<ObjectRecord[]> {
  const reply = await call(endpoint, "Search", grpcSearchRequest(read));
  return grpcRecordsOf(reply, read.target.className, read.target.tenant);
}

export async function grpcCount(endpoint: GrpcEndpoint, scope: RequestScope): Promise<number | null> {
  return grpcCountOf(await call(endpoint, "Aggregate", grpcCountRequest(scope)));
}

export async function grpcTenants(endpoint: GrpcEndpoint, className: string): Promise<TenantRecord[] | null> {
  return grpcTenantsOf(await call(endpoint, "TenantsGet", grpcTenantsRequest(className)));
}
