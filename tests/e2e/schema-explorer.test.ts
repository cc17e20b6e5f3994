// The schema explorer in Chromium against the Weaviate double: connecting, the rail, the top bar,
// the tab bar and the Overview, Schema and Raw panels, as a user sees them.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useWorkbenchRig } from "./support/rig";
import { unusedPort } from "./support/ports";
import { CLUSTER_HOST } from "./support/cluster";
import {
  chooseConnectionType,
  classNames,
  connect,
  enabledTabs,
  pillTexts,
  sel,
  tab,
  waitForConnectEnd,
} from "./support/workbench";

const rig = useWorkbenchRig({ profile: "1.28" });

interface SeedClass {
  class: string;
  properties?: { name: string }[] | null;
}

async function seedClasses(): Promise<SeedClass[]> {
  const response = await fetch(rig.doubleUrl + "/v1/schema", { signal: AbortSignal.timeout(10_000) });
  return ((await response.json()) as { classes: SeedClass[] }).classes;
}

async function connectToDouble(page: Page, target?: string): Promise<void> {
  await connect(page, { endpoint: rig.doubleUrl, target });
}

const ALL_TABS = ["overview", "schema", "objects", "insert", "graphql", "REST", "raw"];

describe("before the first connect", () => {
  it("shows the idle workbench", async () => {
    const page = await rig.openWorkbench();
    expect(await page.textContent(sel.breadcrumb)).toBe("localhost / weaviate / no class selected");
    expect(await page.textContent(sel.title)).toBe("Weaviate Connection");
    expect(await pillTexts(page)).toStrictEqual(["Idle", "0 properties"]);
    expect(await page.getAttribute(".status-pills span >> nth=0", "class")).toBeNull();
    expect(await enabledTabs(page)).toStrictEqual(["overview"]);
    expect(await page.textContent(sel.navHeading)).toBe("Classes (0)↻");
    expect(await page.isDisabled(sel.refresh)).toBe(true);
    expect(await page.textContent(sel.note)).toBe("Connect to load classes.");
    expect(await page.textContent(sel.content)).toBe("Click Connect to load the schema from Weaviate.");
    expect(await page.locator(`${sel.targetClass} option`).allTextContents()).toStrictEqual(["All Classes"]);
    expect(await page.inputValue(sel.endpoint)).toBe("http://localhost:8083");
    expect(await page.getAttribute(sel.endpoint, "placeholder")).toBe("http://localhost:8083");
    expect(await page.locator(".expand-btn").count()).toBe(0);
    expect(await page.textContent("label[for=apiKey]")).toBe("API key (optional)");
    const logo = page.locator("img.brand-mark.brand-mark-large");
    expect(await logo.getAttribute("alt")).toBe("Korvane DB logo");
    expect(await logo.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0)).toBe(true);
    expect(await logo.evaluate((img: HTMLImageElement) => new URL(img.src).pathname)).toBe("/korvane-ui/korvane-db-logo.svg");
  });

  it("shows the logo a hosting page names in __KORVANE_LOGO_URI__", async () => {
    const page = await rig.openWorkbench({ initScript: "window.__KORVANE_LOGO_URI__ = 'data:image/svg+xml,%3Csvg%2F%3E';" });
    expect(await page.getAttribute("img.brand-mark", "src")).toBe("data:image/svg+xml,%3Csvg%2F%3E");
  });
});

describe("connecting to a local Weaviate", () => {
  it("loads the classes into the rail and the Overview, and enables every tab", async () => {
    const page = await rig.openWorkbench();
    await connectToDouble(page);
    // The server's version and the key's rights follow the schema.
    await page.locator(".top-bar .server-version").waitFor();
    await expect.poll(async () => (await rig.double.requests()).length).toBe(3);
    const requests = await rig.double.requests();
    // By name, whatever the server's order.
    const seed = (await seedClasses()).sort((a, b) => (a.class < b.class ? -1 : 1));
    const names = seed.map((cls) => cls.class);
    const total = seed.reduce((sum, cls) => sum + (cls.properties?.length ?? 0), 0);

    expect(await classNames(page)).toStrictEqual(names);
    expect(await page.locator(`${sel.classButtons} small`).allTextContents()).toStrictEqual(
      seed.map((cls) => `${cls.properties?.length ?? 0} fields`),
    );
    expect(await page.textContent(`${sel.classButtons}.active .class-meta strong`)).toBe(names[0]);
    expect(await page.textContent(sel.navHeading)).toBe(`Classes (${names.length})↻`);
    expect(await page.isEnabled(sel.refresh)).toBe(true);
    expect(await page.locator(sel.note).count()).toBe(0);
    expect(await page.textContent(sel.breadcrumb)).toBe(`127.0.0.1 / weaviate / ${names[0]}`);
    expect(await page.textContent(sel.title)).toBe(names[0]);
    expect(await pillTexts(page)).toStrictEqual(["Connected", `${total} properties`]);
    expect(await page.getAttribute(".status-pills span >> nth=0", "class")).toBe("online");
    expect(await enabledTabs(page)).toStrictEqual(ALL_TABS);
    expect(await tab(page, "overview").getAttribute("class")).toBe("active");

    expect(await page.locator(".summary-grid article").allInnerTexts()).toStrictEqual([
      `Classes\n${names.length}`,
      `Total properties\n${total}`,
      `Endpoint\n${rig.doubleUrl}`,
    ]);
    expect(await page.locator(".overview-card h2").allTextContents()).toStrictEqual(names);
    expect(await page.locator(`${sel.targetClass} option`).allTextContents()).toStrictEqual(["All Classes", ...names]);

    // The schema, then once the server's version and what the key may do.
    expect(requests.map((request) => `${request.method} ${request.path}`)).toStrictEqual(["GET /v1/schema", "GET /v1/meta", "GET /v1/users/own-info"]);
    expect(requests[0].headers.authorization).toBeUndefined();
    expect(requests[0].headers["x-weaviate-api-key"]).toBeUndefined();
  });

  it("sends no key in local mode, even one typed in cluster mode", async () => {
    const page = await rig.openWorkbench();
    await chooseConnectionType(page, "Cluster");
    await page.fill(sel.apiKey, "typed-key");
    await chooseConnectionType(page, "Local");
    await connectToDouble(page);
    const [request] = await rig.double.requests();
    expect(request.headers.authorization).toBeUndefined();
    expect(request.headers["x-weaviate-api-key"]).toBeUndefined();
  });

  it("shows the status line of an error answer and drops the loaded schema", async () => {
    const page = await rig.openWorkbench();
    await connectToDouble(page);
    await rig.double.fault({ method: "GET", path: "/v1/schema", status: 404, reason: "Not Found", body: "secret body" });
    await page.click(sel.refresh);
    await waitForConnectEnd(page);
    expect(await page.textContent(sel.connectionError)).toBe("Weaviate returned 404 Not Found");
    expect(await page.textContent("body")).not.toContain("secret body");
    expect(await pillTexts(page)).toStrictEqual(["Offline", "0 properties"]);
    expect(await page.getAttribute(".status-pills span >> nth=0", "class")).toBe("offline");
    expect(await classNames(page)).toStrictEqual([]);
    expect(await page.textContent(sel.note)).toBe("Connect to load classes.");
    expect(await enabledTabs(page)).toStrictEqual(["overview"]);
    expect(await page.isDisabled(sel.refresh)).toBe(true);

    // the next attempt clears the error at once and, on success, the Offline pill
    await rig.double.fault({ method: "GET", path: "/v1/schema", delayMs: 400 });
    await page.click(sel.connectButton);
    // While it runs, Cancel holds Connect's place.
    await page.locator("form.connection-panel button.connect-cancel", { hasText: "Cancel" }).waitFor();
    expect(await page.locator(sel.connectButton).count()).toBe(0);
    expect(await page.locator(sel.connectionError).count()).toBe(0);
    await waitForConnectEnd(page);
    expect((await pillTexts(page))[0]).toBe("Connected");
  });

  it("explains a network failure", async () => {
    const page = await rig.openWorkbench();
    await connect(page, { endpoint: `http://127.0.0.1:${await unusedPort()}` });
    expect(await page.textContent(sel.connectionError)).toBe(
      "Failed to fetch. Check local endpoint and whether Weaviate is running.",
    );
  });

  it("requests a target class with a blank percent-encoded and loads that class alone", async () => {
    const page = await rig.openWorkbench();
    const spaced = { class: "My Class", description: "spaced", properties: [] };
    await rig.double.answerJson("/v1/schema", { classes: [{ class: "Other" }, spaced] });
    await connectToDouble(page);
    await rig.double.answerJson("/v1/schema/My", spaced);
    await rig.double.clearRequests();
    await connectToDouble(page, "My Class");
    expect((await rig.double.requests()).map((request) => request.path).filter((path) => path.startsWith("/v1/schema"))).toStrictEqual(["/v1/schema/My%20Class"]);
    expect(await classNames(page)).toStrictEqual(["My Class"]);
    expect(await page.textContent(sel.navHeading)).toBe("Classes (1) • Filtered to: My Class↻");
    expect(await page.locator(`${sel.targetClass} option`).allTextContents()).toStrictEqual(["All Classes", "My Class"]);
  });

  it("connects to a schema without a classes list with nothing selected and only Insert to open", async () => {
    const page = await rig.openWorkbench();
    await rig.double.answerJson("/v1/schema", {});
    await connectToDouble(page);
    expect(await page.textContent(sel.content)).toBe("Connected, but no classes are defined in this Weaviate instance yet.");
    expect(await enabledTabs(page)).toStrictEqual(["overview", "insert", "REST"]);
    expect(await pillTexts(page)).toStrictEqual(["Connected", "0 properties"]);
    expect(await page.textContent(sel.title)).toBe("Weaviate Connection");
    await tab(page, "schema").click({ force: true });
    expect(await tab(page, "overview").getAttribute("class")).toBe("active");
    await tab(page, "insert").click();
    expect(await tab(page, "insert").getAttribute("class")).toBe("active");
    expect(await page.locator(".workspace > section.content-panel.empty-state").count()).toBe(0);
  });
});

describe("reconnecting", () => {
  it("returns to the Overview and the first class after a successful reconnect from another tab", async () => {
    const page = await rig.openWorkbench();
    await connectToDouble(page);
    const names = await classNames(page);
    await page.locator(sel.classButtons).nth(1).click();
    await tab(page, "raw").click();
    expect(await page.textContent(sel.title)).toBe(names[1]);
    await page.click(sel.refresh);
    await waitForConnectEnd(page);
    expect(await tab(page, "overview").getAttribute("class")).toBe("active");
    expect(await page.textContent(sel.title)).toBe(names[0]);
  });

  it("keeps the tab after a failed reconnect and shows the connect prompt", async () => {
    const page = await rig.openWorkbench();
    await connectToDouble(page);
    await tab(page, "objects").click();
    await rig.double.fault({ method: "GET", path: "/v1/schema", status: 500, reason: "Internal Server Error" });
    await page.click(sel.refresh);
    await waitForConnectEnd(page);
    expect(await tab(page, "objects").getAttribute("class")).toBe("active");
    expect(await tab(page, "objects").isDisabled()).toBe(true);
    expect(await page.textContent(sel.content)).toBe("Connect to Weaviate to begin exploring your vector database.");
    expect(await page.getAttribute(sel.content, "class")).toBe("content-panel empty-state large");
    expect(await page.textContent(sel.connectionError)).toBe("Weaviate returned 500 Internal Server Error");
  });
});

describe("the connection form", () => {
  it("switches between Local and Cluster with their fields and help texts", async () => {
    const page = await rig.openWorkbench();
    const help = () => page.locator(".connection-help").allTextContents();
    expect(await page.isChecked("input[name=connectionType][value=local]")).toBe(true);
    expect((await help())[1]).toBe(
      "Local mode: connects directly without custom auth headers. You can also point it to a local proxy like http://localhost:8787.",
    );
    await chooseConnectionType(page, "Cluster");
    expect(await page.isChecked("input[name=connectionType][value=cluster]")).toBe(true);
    expect(await help()).toStrictEqual([
      "Leave empty or choose All Classes to load everything. Selecting one class loads only its schema and objects.",
      "Cluster mode sends your API key as Authorization Bearer and X-Weaviate-Api-Key automatically.",
      "Expected cluster host format: https://<cluster-id>.c0.<region>.gcp.weaviate.cloud",
    ]);
    // Cluster never changes the URI; Local restores the default only for a cloud or blank URI
    expect(await page.inputValue(sel.endpoint)).toBe("http://localhost:8083");
    await page.fill(sel.endpoint, CLUSTER_HOST);
    await chooseConnectionType(page, "Local");
    expect(await page.inputValue(sel.endpoint)).toBe("http://localhost:8083");
    await page.fill(sel.endpoint, "http://localhost:9999");
    await chooseConnectionType(page, "Cluster");
    await chooseConnectionType(page, "Local");
    expect(await page.inputValue(sel.endpoint)).toBe("http://localhost:9999");
    expect(await page.textContent("label[for=apiKey]")).toBe("API key (optional)");
  });

  it("shows and hides the key, and keeps the choice across a switch to Local and back", async () => {
    const page = await rig.openWorkbench();
    await chooseConnectionType(page, "Cluster");
    const key = page.locator(sel.apiKey);
    const toggle = page.locator(".input-with-action button.icon-btn");
    expect(await key.getAttribute("type")).toBe("password");
    expect(await key.getAttribute("autocomplete")).toBe("off");
    expect(await key.getAttribute("placeholder")).toBe("Enter Weaviate Cloud API key");
    await key.fill("secret");
    expect(await toggle.textContent()).toBe("Show");
    await toggle.click();
    expect(await key.getAttribute("type")).toBe("text");
    expect(await toggle.textContent()).toBe("Hide");
    expect(await page.locator(sel.connectionError).count()).toBe(0); // the toggle does not submit
    await chooseConnectionType(page, "Local");
    await chooseConnectionType(page, "Cluster");
    expect(await key.getAttribute("type")).toBe("text");
    expect(await key.inputValue()).toBe("secret");
  });

  it("connects on Enter without reloading the page", async () => {
    const page = await rig.openWorkbench();
    await page.evaluate(() => ((window as { marker?: number }).marker = 1));
    await page.fill(sel.endpoint, rig.doubleUrl);
    await page.press(sel.endpoint, "Enter");
    await waitForConnectEnd(page);
    expect((await classNames(page)).length).toBeGreaterThan(0);
    expect(await page.evaluate(() => (window as { marker?: number }).marker)).toBe(1);
  });
});

describe("the rail's class list", () => {
  it("filters by search text and target class, with their notes, and keeps a hidden class current", async () => {
    const page = await rig.openWorkbench();
    await connectToDouble(page);
    const names = await classNames(page);
    const first = names[0];
    const search = first.slice(1, 4).toUpperCase();

    await page.fill(sel.classSearch, search);
    expect(await classNames(page)).toStrictEqual(names.filter((name) => name.toLowerCase().includes(search.toLowerCase())));
    await page.fill(sel.classSearch, "zz-no-such-class");
    expect(await classNames(page)).toStrictEqual([]);
    expect(await page.textContent(sel.note)).toBe("No classes match your filter.");
    // the hidden current class stays current
    expect(await page.textContent(sel.title)).toBe(first);
    expect(await enabledTabs(page)).toStrictEqual(ALL_TABS);

    await page.fill(sel.classSearch, "");
    await page.selectOption(sel.targetClass, names[1]);
    expect(await page.textContent(sel.navHeading)).toBe(`Classes (${names.length}) • Filtered to: ${names[1]}↻`);
    expect(await classNames(page)).toStrictEqual([names[1]]);
    // choosing a target sends nothing
    expect((await rig.double.requests()).filter((request) => request.path.startsWith("/v1/schema"))).toHaveLength(1);
  });

  it("opens the schema from the Overview but keeps other tabs when a class is chosen", async () => {
    const page = await rig.openWorkbench();
    await connectToDouble(page);
    const names = await classNames(page);
    await page.locator(sel.classButtons).nth(1).click();
    expect(await tab(page, "schema").getAttribute("class")).toBe("active");
    expect(await page.textContent(`${sel.classButtons}.active .class-meta strong`)).toBe(names[1]);
    await tab(page, "raw").click();
    await page.locator(sel.classButtons).nth(2).click();
    expect(await tab(page, "raw").getAttribute("class")).toBe("active");
    expect(JSON.parse((await page.textContent("pre.raw-schema"))!).class).toBe(names[2]);
    await tab(page, "overview").click();
    await page.locator(".overview-card").nth(0).locator("header button", { hasText: "Open" }).click();
    expect(await tab(page, "schema").getAttribute("class")).toBe("active");
    expect(await page.textContent(sel.title)).toBe(names[0]);
  });
});

describe("the schema panels", () => {
  const odd = {
    classes: [
      {
        class: "Odd",
        vectorizer: "",
        replicationConfig: { factor: 0 },
        shardingConfig: { desiredCount: 1 },
        properties: [
          { name: "untyped" },
          { name: "emptyType", dataType: [], tokenization: "", description: "" },
          { name: "flags", dataType: ["text", "text[]"], tokenization: "word", indexFilterable: false, indexSearchable: true, description: "both" },
        ],
      },
      { class: "Plain", vectorizer: "text2vec-openai", vectorIndexType: "hnsw", description: "no properties" },
    ],
  };

  async function openOdd(): Promise<Page> {
    const page = await rig.openWorkbench();
    await rig.double.answerJson("/v1/schema", odd);
    await connectToDouble(page);
    return page;
  }

  const rows = (page: Page) =>
    page.locator(".data-table .schema-row").evaluateAll((rowElements) =>
      rowElements.map((row) => Array.from(row.children, (cell) => (cell as HTMLElement).innerText.replace(/\n/g, " | "))),
    );

  it("shows the defaults for missing settings, factor 0, and a property without dataType", async () => {
    const page = await openOdd();
    await tab(page, "schema").click();
    await page.locator(`${sel.content} .summary-grid`).waitFor();
    expect(await page.locator(".summary-grid article").allInnerTexts()).toStrictEqual([
      "Vectorizer\nnone",
      "Vector index\ndefault",
      "Replication\n0",
    ]);
    expect(await page.locator(".data-table .schema-header > *").allTextContents()).toStrictEqual([
      "Field", "Type", "Tokenization", "Filter", "Search",
    ]);
    expect(await rows(page)).toStrictEqual([
      ["untyped | No description", "unknown", "default", "On", "On"],
      ["emptyType | No description", "unknown", "default", "On", "On"],
      ["flags | both", "text, text[]", "word", "Off", "On"],
    ]);
    expect(await page.locator(".data-table code").count()).toBe(3);

    await page.locator(sel.classButtons).nth(1).click();
    expect(await page.locator(".summary-grid article").allInnerTexts()).toStrictEqual([
      "Vectorizer\ntext2vec-openai",
      "Vector index\nhnsw",
      "Replication\ndefault",
    ]);
    expect(await page.locator(".data-table .schema-row").count()).toBe(0);
    expect(await page.locator(".content-panel .empty-state").count()).toBe(0);
  });

  it("shows every class on the Overview with its meta row, and the no-properties note", async () => {
    const page = await openOdd();
    const cards = page.locator(".overview-card");
    const texts = (await cards.locator("header").allInnerTexts()).map((text) => text.replace(/\n+/g, "\n"));
    expect(texts).toStrictEqual([
      "Odd\nNo description\nno vectorizer\ndefault index\n3 fields\nOpen",
      "Plain\nno properties\ntext2vec-openai\nhnsw\n0 fields\nOpen",
    ]);
    expect(await cards.nth(0).locator("p.empty-state").count()).toBe(0);
    expect(await cards.nth(1).locator("p.empty-state").textContent()).toBe("No properties.");
  });

  it("shows the whole class record in the Raw panel", async () => {
    const page = await openOdd();
    await tab(page, "raw").click();
    const text = (await page.textContent("pre.raw-schema"))!;
    expect(JSON.parse(text)).toStrictEqual(odd.classes[0]);
    expect(text).toBe(JSON.stringify(odd.classes[0], null, 2));
  });
});

describe("text from the database", () => {
  it("is shown literally and never run", async () => {
    const hostile = {
      classes: [
        {
          class: '<img src=x onerror="window.__ran=1">',
          description: "<script>window.__ran=2</script><b>bold</b>",
          vectorizer: "<i>v</i>",
          properties: [{ name: "<svg onload=window.__ran=3>", description: "<a href=javascript:1>x</a>", dataType: ["<u>t</u>"] }],
        },
      ],
    };
    const page = await rig.openWorkbench();
    await rig.double.answerJson("/v1/schema", hostile);
    await connectToDouble(page);
    const cls = hostile.classes[0];
    expect(await classNames(page)).toStrictEqual([cls.class]);
    expect(await page.textContent(sel.title)).toBe(cls.class);
    expect(await page.textContent(".overview-card h2")).toBe(cls.class);
    expect(await page.textContent(".overview-card header p")).toBe(cls.description);
    expect(await page.textContent(".data-table .schema-row strong")).toBe(cls.properties[0].name);
    await tab(page, "schema").click();
    await tab(page, "raw").click();
    expect(JSON.parse((await page.textContent("pre.raw-schema"))!)).toStrictEqual(cls);
    expect(await page.locator("main img").count()).toBe(1); // the logo alone
    expect(await page.locator("main script, main b, main i, main u, main a").count()).toBe(0);
    expect(await page.evaluate(() => (window as { __ran?: number }).__ran)).toBeUndefined();
  });
});

describe("inside a browser extension", () => {
  it("offers the full-page button, which opens the page in a tab and closes the popup", async () => {
    const page = await rig.openWorkbench({
      initScript: `
        window.__opened = [];
        window.chrome = {
          runtime: { id: "abcdef", getURL: (path) => "chrome-extension://abcdef/" + path },
          tabs: { create: (options) => window.__opened.push(options.url) },
        };
        window.close = () => { window.__closed = true; };`,
    });
    const button = page.locator(".status-pills button.expand-btn");
    expect(await button.getAttribute("title")).toBe("Open in full page");
    expect(await button.textContent()).toBe("⤢");
    await button.click();
    expect(await page.evaluate(() => (window as unknown as { __opened: string[] }).__opened)).toStrictEqual([
      "chrome-extension://abcdef/index.html",
    ]);
    expect(await page.evaluate(() => (window as { __closed?: boolean }).__closed)).toBe(true);
  });
});
