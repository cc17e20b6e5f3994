// What the window says about the connection, in Chromium against the Weaviate double: the pill while
// connecting, after the server went away and after it came back, the old connection dimmed while
// another is tried, Cancel during a connect that takes long, and the server's version.
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { useWorkbenchRig } from "./support/rig";
import { DoubleControl } from "./support/double";
import { classNames, connect, sel, tab } from "./support/workbench";

const rig = useWorkbenchRig({ profile: "1.39", classOrder: "stable" });

const pill = (page: Page) => page.locator(`${sel.pills}`).first();
const cancel = "form.connection-panel button.connect-cancel";

let extra: Awaited<ReturnType<typeof startWeaviateDouble>> | undefined;
afterEach(async () => {
  await extra?.close();
  extra = undefined;
});

describe("the connection pill", () => {
  it("reads Connecting… while an attempt runs, then Connected, with the server's version in the top bar", async () => {
    const page = await rig.openWorkbench();
    await rig.double.fault({ method: "GET", path: "/v1/schema", delayMs: 1500 });
    await page.fill(sel.endpoint, rig.doubleUrl);
    await page.click(sel.connectButton);
    await page.locator(".status-pills span.connecting", { hasText: /^Connecting…$/ }).waitFor();
    await page.locator(`${sel.pills}.online`, { hasText: /^Connected$/ }).waitFor();
    await page.locator(".top-bar .server-version").waitFor();
    expect(await page.textContent(".top-bar .server-version")).toBe("Weaviate 1.39.9");
    expect((await rig.double.requests()).filter((request) => request.path === "/v1/meta")).toHaveLength(1);
  });

  it("reads Unreachable after a request that got no answer, and Connected again once one does", async () => {
    extra = await startWeaviateDouble({ port: 0, profile: "1.39", classOrder: "stable" });
    const port = extra.port;
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: extra.url });
    expect(await pill(page).textContent()).toBe("Connected");
    await extra.close();
    extra = undefined;
    await tab(page, "objects").click();
    await page.locator(`${sel.pills}.offline`, { hasText: /^Unreachable$/ }).waitFor();
    expect(await page.textContent(".search-panel > .error-message")).toBe("Failed to fetch");
    extra = await startWeaviateDouble({ port, profile: "1.39", classOrder: "stable" });
    await tab(page, "objects").click();
    await page.locator(`${sel.pills}.online`, { hasText: /^Connected$/ }).waitFor();
  });
});

describe("connecting elsewhere", () => {
  it("dims the old connection's classes, top bar and tabs while the new one is tried", async () => {
    extra = await startWeaviateDouble({ port: 0, profile: "1.39", classOrder: "stable" });
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    for (const part of [".class-tree", "header.top-bar", "nav.tabs"]) expect(await page.locator(`${part}.stale`).count()).toBe(0);
    await new DoubleControl(extra.url).fault({ method: "GET", path: "/v1/schema", delayMs: 2000 });
    await page.fill(sel.endpoint, extra.url);
    await page.click(sel.connectButton);
    for (const part of [".class-tree", "header.top-bar", "nav.tabs"]) await page.locator(`${part}.stale`).waitFor();
    await page.locator(sel.connectButton, { hasText: /^Connect$/ }).waitFor();
    for (const part of [".class-tree", "header.top-bar", "nav.tabs"]) expect(await page.locator(`${part}.stale`).count()).toBe(0);
  });

  it("is ended at once by Cancel, with everything as it was", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: rig.doubleUrl });
    const before = await classNames(page);
    await rig.double.fault({ method: "GET", path: "/v1/schema", delayMs: 20_000 });
    await page.fill(sel.endpoint, rig.doubleUrl + "/");
    await page.click(sel.connectButton);
    await page.locator(cancel, { hasText: /^Cancel$/ }).waitFor();
    expect(await page.locator(sel.connectButton).count()).toBe(0);
    // At once: long before the answer, which is 20 s away.
    await page.click(cancel);
    await page.locator(sel.connectButton, { hasText: /^Connect$/ }).waitFor({ timeout: 2000 });
    expect(await page.locator(sel.connectionError).count()).toBe(0);
    expect(await classNames(page)).toStrictEqual(before);
    expect(await pill(page).textContent()).toBe("Connected");
  });
});
