// Calls of the gRPC API's JSON form: the ones the page sends, as they went out, and the same calls made
// again by a bare fetch loop in the page, the floor of the benchmarks on a server without GraphQL.
import type { Page } from "playwright-core";

const ROUTE = "/v1/grpc-web/weaviate.v1.Weaviate/";

// The bodies of every call of `method` the page sends from now on, in order, and the call's address;
// the calls made while `aside` runs (the floor's own) are not counted.
export function grpcCallsOf(page: Page, method: string): { url: string; sent: string[]; aside<T>(run: () => Promise<T>): Promise<T> } {
  let counting = true;
  const calls = {
    url: "",
    sent: [] as string[],
    async aside<T>(run: () => Promise<T>): Promise<T> {
      counting = false;
      try {
        return await run();
      } finally {
        counting = true;
      }
    },
  };
  page.on("request", (request) => {
    if (!counting || request.method() !== "POST" || new URL(request.url()).pathname !== ROUTE + method) return;
    calls.url = request.url();
    calls.sent.push(request.postData() ?? "");
  });
  return calls;
}

// `bodies` posted to `url` one after another by the page's own fetch, each answer read as JSON: the
// time taken and the results read in all.
export async function grpcCallTimer(page: Page, url: string, bodies: string[]): Promise<{ ms: number; results: number }> {
  return page.evaluate(
    async ([target, messages]) => {
      const headers = { "Content-Type": "application/json", "Connect-Protocol-Version": "1" };
      const start = performance.now();
      let results = 0;
      for (const body of messages) {
        const response = await fetch(target, { method: "POST", headers, body });
        if (!response.ok) throw new Error(`the plain fetch was answered ${response.status}`);
        results += ((await response.json()) as { results?: unknown[] }).results?.length ?? 0;
      }
      return { ms: performance.now() - start, results };
    },
    [url, bodies] as const,
  );
}
