// The Weaviate double's control API (/__double/), for scripting answers and reading what the page sent.
export interface DoubleFault {
  method?: string;
  path: string; // prefix of the request path, without query
  times?: number;
  delayMs?: number;
  status?: number;
  reason?: string;
  body?: string;
  contentType?: string;
  drop?: "before-head" | "after-head";
  bodySize?: number;
  headers?: Record<string, string>; // extra response headers, e.g. Retry-After
  truncateAfter?: number; // carried out as usual, the answer cut after this many body bytes
}

// The permissions of a role that reads one collection's schema and all its objects.
export const readPermissions = (collection: string) => [
  { action: "read_collections", collections: { collection } },
  { action: "read_data", data: { collection, tenant: "*", object: "*" } },
];

export interface LoggedRequest {
  method: string;
  path: string; // with query
  headers: Record<string, string>; // lower-case names
  body: string | null;
  at: number; // arrival, ms since the epoch
}

export class DoubleControl {
  constructor(readonly url: string) {}

  private async call(method: string, path: string, body?: unknown): Promise<Response> {
    const response = await fetch(this.url + "/__double/" + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10_000),
    });
    if (!response.ok) throw new Error(`double control ${method} ${path}: ${response.status} ${await response.text()}`);
    return response;
  }

  async fault(fault: DoubleFault): Promise<void> {
    await this.call("POST", "faults", fault);
  }

  // Answers the next matching request with this JSON document.
  async answerJson(path: string, document: unknown, options: Omit<DoubleFault, "path" | "body"> = {}): Promise<void> {
    await this.fault({ status: 200, contentType: "application/json", ...options, path, body: JSON.stringify(document) });
  }

  async clearFaults(): Promise<void> {
    await this.call("DELETE", "faults");
  }

  async reset(): Promise<void> {
    await this.call("POST", "reset");
  }

  async requests(): Promise<LoggedRequest[]> {
    return (await this.call("GET", "requests")).json() as Promise<LoggedRequest[]>;
  }

  async clearRequests(): Promise<void> {
    await this.call("DELETE", "requests");
  }

  async setGraphql(enabled: boolean): Promise<void> {
    await this.call("POST", "graphql", { enabled });
  }
}
