// The host bridge object and the command dispatch, called from the real program's page.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createServer, type Server } from "node:http";
import { readdirSync } from "node:fs";
import type { AddressInfo } from "node:net";
import { startDesktop, type Desktop } from "./support/desktop";
import { webDist } from "./support/paths";

const MiB = 1 << 20;

// A loopback server for the bridge to reach: echoes the request line and answers 404 for /missing;
// /control/<MiB> answers that many MiB of 0x01 bytes, each of which the reply writes as six characters.
function startEchoServer(): Promise<Server> {
  const server = createServer((request, response) => {
    const control = /^\/control\/(\d+)$/.exec(request.url ?? "");
    if (control) {
      const units = Number(control[1]);
      response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": String(units * MiB) });
      const unit = Buffer.alloc(MiB, 1);
      let sent = 0;
      const more = () => {
        while (sent < units) {
          sent++;
          if (!response.write(unit)) return void response.once("drain", more);
        }
        response.end();
      };
      response.on("close", () => (sent = units));
      more();
      return;
    }
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const status = request.url === "/missing" ? 404 : 200;
      response.writeHead(status, { "Content-Type": "text/plain", "X-Echo": "yes" });
      response.end(`${request.method} ${request.url} ${body}`);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const INVOKE = `
  const [command, args] = arguments;
  try {
    return { value: await window.__KORVANE_HOST__.invoke(command, args) };
  } catch (error) {
    return { rejectedWith: error, type: typeof error };
  }
`;

describe("the host bridge object", () => {
  let desktop: Desktop;
  let server: Server;
  let base: string;
  beforeAll(async () => {
    server = await startEchoServer();
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
    await new Promise((resolve) => server?.close(resolve));
  });

  const invoke = (command: string, args: unknown) =>
    desktop.session.execute<{ value?: any; rejectedWith?: unknown; type?: string }>(INVOKE, command, args);

  it("is a frozen object with invoke, placed on the top frame only", async () => {
    const shape = await desktop.session.execute<{ frozen: boolean; invoke: string; inFrame: boolean }>(`
      const frame = document.createElement("iframe");
      frame.src = "/korvane-ui/index.html";
      await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
      const inFrame = "__KORVANE_HOST__" in frame.contentWindow;
      frame.remove();
      return { frozen: Object.isFrozen(window.__KORVANE_HOST__),
               invoke: typeof window.__KORVANE_HOST__.invoke, inFrame };
    `);
    expect(shape).toEqual({ frozen: true, invoke: "function", inFrame: false });
  });

  it('rejects an unknown command with the plain text "Command <name> not found"', async () => {
    expect(await invoke("nope", {})).toEqual({ rejectedWith: "Command nope not found", type: "string" });
    expect(await invoke("NATIVE_HTTP_FETCH", {})).toEqual({
      rejectedWith: "Command NATIVE_HTTP_FETCH not found",
      type: "string",
    });
  });

  it("runs native_http_fetch through the bridge, also right after an unknown command", async () => {
    await invoke("nope", {});
    const result = await invoke("native_http_fetch", {
      request: { url: `${base}/hello?x=1`, method: "post", headers: { "X-Test": "1" }, body: "payload" },
    });
    expect(result.value).toMatchObject({
      ok: true,
      status: 200,
      statusText: "OK",
      body: "POST /hello?x=1 payload",
    });
    expect(result.value.headers["x-echo"]).toBe("yes");
    expect(result.value).not.toHaveProperty("error");
  });

  it("carries names and arguments with line breaks, quotes and any text unchanged, and ignores forged calls", async () => {
    expect(await invoke('no\npe "x"', {})).toEqual({ rejectedWith: 'Command no\npe "x" not found', type: "string" });
    const body = 'line\n"quoted" \\ back\u2028slash 🚀 Ωμέγα\r\n{"a":[1]}';
    const echoed = await invoke("native_http_fetch", { request: { url: `${base}/echo`, method: "POST", headers: {}, body } });
    expect(echoed.value.body).toBe("POST /echo " + body);
    // Calls made up by the page itself, not through invoke: none is answered, none breaks the bridge.
    const forged = ["", "x", "1", "1\n", "1\nnope\n{}", '1\n"nope"', 'a\n"nope"\n{}', '999\n"nope"\n{}', '998\n"native_http_fetch"\n{"request":', '997\n"export_file_write"\n[]', 7, null];
    const after = await desktop.session.execute<{ value?: unknown; rejectedWith?: unknown }>(
      `const [forged, command, args] = arguments;
       for (const detail of forged) document.dispatchEvent(new CustomEvent("korvane-bridge-call", { detail }));
       await new Promise((resolve) => setTimeout(resolve, 200));
       try {
         return { value: await window.__KORVANE_HOST__.invoke(command, args) };
       } catch (error) {
         return { rejectedWith: error, type: typeof error };
       }`,
      forged,
      "nope",
      {},
    );
    expect(after).toEqual({ rejectedWith: "Command nope not found", type: "string" });
  });

  it("answers overlapping calls each with its own result, error statuses included", async () => {
    const results = await desktop.session.execute<any[]>(`
      const [base] = arguments;
      const call = (path) => window.__KORVANE_HOST__.invoke("native_http_fetch",
        { request: { url: base + path, method: "GET", headers: {} } });
      return await Promise.all([call("/a"), call("/missing"), call("/b")]);
    `, base);
    expect(results.map((r) => [r.status, r.body])).toEqual([
      [200, "GET /a "],
      [404, "GET /missing "],
      [200, "GET /b "],
    ]);
    expect(results[1]).toMatchObject({ ok: false, statusText: "Not Found" });
  });

  it("rejects an argument the bridge cannot decode with a text, and reports a failed request as data", async () => {
    const refused = await invoke("native_http_fetch", { request: { url: `${base}/x`, method: "GET" } });
    expect(refused.type).toBe("string");
    expect(String(refused.rejectedWith)).toContain("request");
    const unreachable = await invoke("native_http_fetch", {
      request: { url: "http://127.0.0.1:1/", method: "GET", headers: {} },
    });
    expect(unreachable.value).toMatchObject({ ok: false, status: 0, statusText: "", headers: {}, body: "" });
    expect(unreachable.value.error).toEqual(expect.any(String));
  });

  it("hands a body of control bytes to the page whole under its bound, and past it fails the call, the program still running", async () => {
    const pid = desktop.programPid();
    expect(pid).toBeDefined();
    // 40 MiB escape to 240 MiB of reply text: under the bound, the page gets every byte.
    const under = await desktop.session.execute<{ status: number; length: number; allControl: boolean }>(`
      const result = await window.__KORVANE_HOST__.invoke("native_http_fetch",
        { request: { url: arguments[0], method: "GET", headers: {} } });
      return { status: result.status, length: result.body.length, allControl: !/[^\x01]/.test(result.body) };
    `, `${base}/control/40`);
    expect(under).toEqual({ status: 200, length: 40 * MiB, allControl: true });
    // 511 MiB would escape to three GiB: the call fails instead, and the program goes on.
    const past = await invoke("native_http_fetch", { request: { url: `${base}/control/511`, method: "GET", headers: {} } });
    expect(past.value).toMatchObject({ ok: false, status: 0, body: "", error: `reading the response failed for url (${base}/control/511)` });
    expect(desktop.programPid()).toBe(pid);
    expect((await invoke("native_http_fetch", { request: { url: `${base}/after`, method: "GET", headers: {} } })).value.body).toBe("GET /after ");
  });

  it("is reached through the page's own core module, loaded on first use", async () => {
    const core = readdirSync(`${webDist}/assets`).find((f) => /^core-[A-Za-z0-9_-]{8}\.js$/.test(f));
    expect(core).toBeDefined();
    const outcome = await desktop.session.execute<string>(`
      const { invoke } = await import(arguments[0]);
      try { await invoke("nope", {}); return "resolved"; } catch (error) { return error; }
    `, `/korvane-ui/assets/${core}`);
    expect(outcome).toBe("Command nope not found");
  });
});
