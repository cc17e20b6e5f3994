// The page makes no frames, so none may load, and none may reach the host's message handler:
// only the top-level document of the own origin calls the host.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktop, type Desktop } from "./support/desktop";

const POLICY =
  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "connect-src * data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'; " +
  "frame-ancestors 'none'";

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
});
