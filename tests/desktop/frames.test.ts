// The page makes no frames, so none may load, and none may reach the host's message handler:
// only the top-level document of the own origin calls the host.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createServer, type Server } from "node:http";
import { readdirSync } from "node:fs";
import type { AddressInfo } from "node:net";
import { startDesktop, type Desktop } from "./support/desktop";
import { webDist } from "./support/paths";

const POLICY =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "connect-src * data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";

// What a script inside a frame can reach: the bridge object, and the message handler itself.
const PROBE = `
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvane;
  let posted;
  try {
    posted = "answered " + await handler.postMessage({ command: "nope", args: {} });
  } catch (error) {
    posted = "failed";
  }
  return { bridge: typeof window.__KORVANE_HOST__, posted, text: document.body ? document.body.textContent : "" };
`;

describe("frames", () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
  });

  const insertFrame = async (attributes: Record<string, string>): Promise<string> => {
    await desktop.session.execute(`
      const frame = document.createElement("iframe");
      frame.id = "probe";
      for (const [name, value] of Object.entries(arguments[0])) frame.setAttribute(name, value);
      // A refused frame may never fire load: the wait for it is bounded.
      await new Promise((resolve) => {
        frame.onload = resolve;
        setTimeout(resolve, 1000);
        document.body.appendChild(frame);
      });
    `, attributes);
    return desktop.session.find("#probe");
  };

  const probeFrame = async (frame: string) => {
    await desktop.session.switchToFrame(frame);
    try {
      return await desktop.session.execute<{ bridge: string; posted: string; text: string }>(PROBE);
    } finally {
      await desktop.session.switchToFrame(null);
      await desktop.session.execute("document.getElementById('probe').remove()");
    }
  };

  it.each([
    ["an empty frame", {}],
    ["an about:blank frame", { src: "about:blank" }],
    ["a srcdoc frame", { srcdoc: "<p>framed text</p>" }],
    ["a sandboxed srcdoc frame", { srcdoc: "<p>framed text</p>", sandbox: "allow-scripts" }],
    ["a frame of the page itself", { src: "/korvane-ui/index.html" }],
  ])("%s shows nothing and cannot reach the host", async (_name, attributes) => {
    const frame = await insertFrame(attributes);
    expect(await probeFrame(frame)).toEqual({ bridge: "undefined", posted: "failed", text: "" });
  });

  it("leaves the bridge to the top-level page, whose own scripts cannot post to the handler either", async () => {
    const top = await desktop.session.execute(PROBE);
    expect(top).toMatchObject({ bridge: "object", posted: "failed" });
    expect(await desktop.session.execute("return await window.__KORVANE_HOST__.invoke('nope', {}).catch((e) => e)"))
      .toBe("Command nope not found");
  });

  it("serves the page with its content-security policy, whatever path names it", async () => {
    const policies = await desktop.session.execute<(string | null)[]>(`
      const policies = [];
      for (const path of [location.href, "/", "/korvane-ui/no/such/page"]) {
        policies.push((await fetch(path)).headers.get("content-security-policy"));
      }
      return policies;
    `);
    expect(policies).toEqual([POLICY, POLICY, POLICY]);
  });

  it("lets the page do all it does under that policy: module imports, images, inline styles, fetches", async () => {
    const server: Server = createServer((_request, response) => {
      response.writeHead(200, { "Content-Type": "text/plain", "Access-Control-Allow-Origin": "*" });
      response.end("reached");
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", () => resolve()));
    const loopback = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
    // Every script chunk of the build: the view, the tabs' code and the host interface module.
    const chunks = readdirSync(`${webDist}/assets`).filter((f) => f.endsWith(".js")).map((f) => `/korvane-ui/assets/${f}`);
    try {
      const outcome = await desktop.session.execute<Record<string, unknown>>(`
        const [chunks, loopback] = arguments;
        const refused = [];
        document.addEventListener("securitypolicyviolation", (e) => refused.push(e.violatedDirective + " " + e.blockedURI));
        const imported = [];
        for (const chunk of chunks) {
          try { await import(chunk); imported.push("ok"); } catch (error) { imported.push(chunk + ": " + error); }
        }
        const images = [];
        for (const src of ["korvane-db-logo.svg", "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/%3E"]) {
          const img = new Image();
          images.push(await new Promise((resolve) => { img.onload = () => resolve("loaded"); img.onerror = () => resolve("refused"); img.src = src; }));
        }
        const styled = document.createElement("div");
        styled.setAttribute("style", "width: 37px");
        document.body.appendChild(styled);
        const width = getComputedStyle(styled).width;
        styled.remove();
        const fetched = [];
        for (const address of [loopback, "data:text/plain,reached", URL.createObjectURL(new Blob(["reached"]))]) {
          try { fetched.push(await (await fetch(address)).text()); } catch (error) { fetched.push(String(error)); }
        }
        await new Promise((resolve) => setTimeout(resolve, 0));  // violation events are queued
        return { imported: imported.filter((r) => r !== "ok"), images, width, fetched, refused };
      `, chunks, loopback);
      expect(outcome).toEqual({
        imported: [],
        images: ["loaded", "loaded"],
        width: "37px",
        fetched: ["reached", "reached", "reached"],
        refused: [],
      });
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  });
});
