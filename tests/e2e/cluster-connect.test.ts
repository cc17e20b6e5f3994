// Cluster mode in Chromium: https requests to hosts under weaviate.cloud are answered by a double that
// wants an API key, as a cloud cluster does.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { CLUSTER_HOST, CLUSTER_KEY } from "./support/cluster";
import { classNames, connect, sel } from "./support/workbench";

const rig = useWorkbenchRig({ apiKey: CLUSTER_KEY });

async function connectToCluster(page: Page, apiKey = CLUSTER_KEY): Promise<void> {
  await connect(page, { type: "Cluster", endpoint: CLUSTER_HOST, apiKey });
}

describe("cluster mode", () => {
  it("connects to a cluster host with the key in both headers", async () => {
    const page = await rig.openWorkbench({ cluster: true });
    await connectToCluster(page, " " + CLUSTER_KEY + " ");
    expect(await page.locator(sel.connectionError).allTextContents()).toStrictEqual([]);
    const [request] = await rig.double.requests();
    expect(request.path).toBe("/v1/schema");
    expect(request.headers.authorization).toBe("Bearer " + CLUSTER_KEY);
    expect(request.headers["x-weaviate-api-key"]).toBe(CLUSTER_KEY);

    const schema = await fetch(rig.doubleUrl + "/v1/schema", {
      headers: { authorization: "Bearer " + CLUSTER_KEY },
      signal: AbortSignal.timeout(10_000),
    });
    // The page lists the classes by name, whatever the server's order.
    const names = ((await schema.json()) as { classes: { class: string }[] }).classes.map((cls) => cls.class).sort();
    expect(await classNames(page)).toStrictEqual(names);
    expect(await page.textContent(sel.breadcrumb)).toBe(`${CLUSTER_HOST} / weaviate / ${names[0]}`);
  });

  it("shows the status line of a refused key", async () => {
    const page = await rig.openWorkbench({ cluster: true });
    await connectToCluster(page, "wrong-key");
    expect(await page.textContent(sel.connectionError)).toBe("Weaviate returned 401 Unauthorized");
  });

  it("explains a 404 as a wrong cluster endpoint", async () => {
    const page = await rig.openWorkbench({ cluster: true });
    await rig.double.fault({ method: "GET", path: "/v1/schema", status: 404, reason: "Not Found" });
    await connectToCluster(page);
    expect(await page.textContent(sel.connectionError)).toBe(
      "Weaviate returned 404 Not Found. This usually means the cluster endpoint is incorrect. Use your cluster REST " +
        "host (example: https://<cluster-id>.c0.<region>.gcp.weaviate.cloud), not the console URL.",
    );
  });

  it("explains a request the browser could not make", async () => {
    const page = await rig.openWorkbench({ cluster: { unreachable: true } });
    await connectToCluster(page);
    expect(await page.textContent(sel.connectionError)).toBe(
      "Failed to fetch. This is usually a CORS restriction from the cluster origin policy. Endpoint/key may be " +
        "valid, but browser requests are blocked.",
    );
  });

  it.each([
    ["   ", CLUSTER_HOST, "API key is required for Cluster connection type."],
    [
      CLUSTER_KEY,
      "https://<cluster-id>.c0.<region>.gcp.weaviate.cloud",
      "You are using the example host. Replace it with your real cluster REST host from Weaviate Cloud.",
    ],
    [CLUSTER_KEY, "console.weaviate.cloud", "Use your cluster REST endpoint host, not console.weaviate.cloud."],
    [CLUSTER_KEY, "localhost:8083", "Cluster host must end with .weaviate.cloud and include your real cluster id and region."],
    [
      CLUSTER_KEY,
      "http://" + CLUSTER_HOST,
      "Cluster connections use HTTPS. Write the cluster host alone or begin it with https://.",
    ],
  ])("refuses key %j with host %s before any request, dropping the loaded schema", async (apiKey, endpoint, message) => {
    const page = await rig.openWorkbench({ cluster: true });
    await connectToCluster(page);
    expect((await classNames(page)).length).toBeGreaterThan(0);
    await rig.double.clearRequests();
    await connect(page, { endpoint, apiKey });
    expect(await page.textContent(sel.connectionError)).toBe(message);
    expect(await rig.double.requests()).toStrictEqual([]);
    expect(await classNames(page)).toStrictEqual([]);
  });
});
