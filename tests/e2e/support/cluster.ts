// Cluster mode needs an https host under weaviate.cloud. In Chromium the page's own requests to such
// hosts are answered by the double: Playwright intercepts them (and answers their CORS preflight).
import type { Page, Route } from "playwright-core";

export const CLUSTER_HOST = "e2etest0cluster.c0.europe-west3.gcp.weaviate.cloud";
export const CLUSTER_KEY = "e2e-cluster-key";

export function isCloudUrl(url: URL): boolean {
  return url.protocol === "https:" && (url.hostname === "weaviate.cloud" || url.hostname.endsWith(".weaviate.cloud"));
}

export interface ClusterRouteOptions {
  // Fail the cloud requests as a network failure instead of forwarding them.
  unreachable?: boolean;
}

export async function routeClusterToDouble(page: Page, doubleUrl: string, options: ClusterRouteOptions = {}): Promise<void> {
  await page.route(isCloudUrl, async (route: Route) => {
    if (options.unreachable) {
      await route.abort("internetdisconnected");
      return;
    }
    const original = new URL(route.request().url());
    try {
      const response = await route.fetch({ url: doubleUrl + original.pathname + original.search, timeout: 20_000 });
      await route.fulfill({ response });
    } catch {
      await route.abort("failed");
    }
  });
}
