// The REST console in the real program: a request written in the console goes to a cluster under
// weaviate.cloud through the host's native_http_fetch (tunnelled by the proxy HTTPS_PROXY names, to
// the Weaviate double behind a TLS front), and its answer is shown.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startWeaviateDouble } from "../weaviate-double/src/index";
import { haveTestCa, startCloudDesktop, type CloudDesktop } from "./support/cloudFront";
import { elementWithText, sendInRestConsole, typeText, type LoggedRequest } from "./support/pageDriving";

const CLUSTER_HOST = "desktop0console.c0.europe-west3.gcp.weaviate.cloud";
const CLUSTER_KEY = "desktop-console-key";
const NOTE_ID = "00000000-0000-4000-8000-000000000007";
const SEED = {
  classes: [{ class: "Note", vectorizer: "none", properties: [{ name: "title", dataType: ["text"] }] }],
  objects: [],
};

describe.skipIf(!haveTestCa)("the REST console in the desktop window", () => {
  let double: Awaited<ReturnType<typeof startWeaviateDouble>>;
  let program: CloudDesktop;

  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, seed: SEED, apiKey: CLUSTER_KEY, profile: "1.39" });
    program = await startCloudDesktop(CLUSTER_HOST, double.port);
  });

  afterAll(async () => {
    await program?.close();
    await double?.close();
  });

  const text = (css: string) =>
    program.desktop.session.execute<string | null>("const e = document.querySelector(arguments[0]); return e ? e.textContent : null", css);

  it("sends a POST to the cluster through the bridge and shows the answer", async () => {
    const { session } = program.desktop;
    await session.click(await elementWithText(session, ".connection-type-option", "Cluster"));
    await typeText(session, await session.find("#endpoint"), CLUSTER_HOST);
    await typeText(session, await session.find("#apiKey"), CLUSTER_KEY);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return [...document.querySelectorAll('.tabs button')].some((b) => b.textContent === 'REST' && !b.disabled)", {
      timeoutMs: 40_000,
    });
    await sendInRestConsole(session, "POST", "/v1/objects", `{"class": "Note", "id": "${NOTE_ID}", "properties": {"title": "from the window"}}`);
    await session.waitFor("return !!document.querySelector('.rest-status')", { timeoutMs: 40_000 });

    expect(await text(".rest-status")).toMatch(/^200 OK · \d+ ms · \d+ B$/);
    expect(JSON.parse((await text(".rest-response")) ?? "")).toMatchObject({ id: NOTE_ID, properties: { title: "from the window" } });
    expect(await text(".rest-console .error-message")).toBeNull();

    const log = (await (await fetch(`${double.url}/__double/requests`)).json()) as LoggedRequest[];
    const posts = log.filter((r) => r.method === "POST" && r.path === "/v1/objects");
    expect(posts).toHaveLength(1);
    // Made natively: the key on both headers, no browser headers, the cloud name as the host.
    expect(posts[0].headers).toMatchObject({ authorization: `Bearer ${CLUSTER_KEY}`, "x-weaviate-api-key": CLUSTER_KEY, host: CLUSTER_HOST });
    expect(posts[0].headers).not.toHaveProperty("origin");
    expect(JSON.parse(posts[0].body ?? "")).toStrictEqual({ class: "Note", id: NOTE_ID, properties: { title: "from the window" } });
    expect(program.cloud.tunnels).toContain(`${CLUSTER_HOST}:443`);
  });
});
