// Every way of addressing the page's files, fetched from inside the real program's page: the
// body must be the file of the build folder and the type the one the web view needs.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { startDesktop, type Desktop } from "./support/desktop";
import { fetchInPage } from "./support/pageFetch";
import { webDist } from "./support/paths";

function distFiles(dir = webDist): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? distFiles(full) : [path.relative(webDist, full).split(path.sep).join("/")];
  });
}

const file = (relative: string) => readFileSync(path.join(webDist, relative));
const skeleton = () => file("index.html");
const viewScript = () => distFiles().find((f) => /^assets\/index-[A-Za-z0-9_-]{8}\.js$/.test(f))!;

const TYPE_BY_EXTENSION: Record<string, string> = {
  js: "text/javascript",
  css: "text/css",
  svg: "image/svg+xml",
  html: "text/html",
  png: "image/png",
  jpg: "image/jpeg",
  gif: "image/gif",
  json: "application/json",
  txt: "text/plain",
};

describe("page serving from the embedded files", () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
  });

  it("serves every file of the build folder, with and without the /korvane-ui/ prefix", async () => {
    const files = distFiles();
    expect(files).toContain("index.html");
    const results = await fetchInPage(
      desktop.session,
      files.flatMap((f) => [`/korvane-ui/${f}`, `/${f}`]),
    );
    for (const result of results) {
      const relative = result.address.replace(/^\/(korvane-ui\/)?/, "");
      expect(result.error, result.address).toBeUndefined();
      expect(result.status, result.address).toBe(200);
      expect(result.body!.equals(file(relative)), result.address).toBe(true);
      const expected = TYPE_BY_EXTENSION[relative.slice(relative.lastIndexOf(".") + 1)];
      if (expected) expect(result.type, result.address).toBe(expected);
    }
  });

  it.each([
    ["the root", "/"],
    ["the skeleton's own name", "/index.html"],
    ["the base path", "/korvane-ui/"],
    ["the base path without its final slash", "/korvane-ui"],
    ["the base path with index.html", "/korvane-ui/index.html"],
    ["a query and a fragment", "/korvane-ui/index.html?tab=schema&x=%2F#top"],
    ["the page name without .html", "/korvane-ui/index"],
    ["a script that names no file", "/korvane-ui/assets/index-NoSuchJs.js"],
    ["invalid escapes", "/korvane-ui/%zz%4"],
    ["escapes of invalid UTF-8", "/korvane-ui/%FF%C0%80.js"],
    ["dot-dot segments", "/korvane-ui/assets/%2E%2E/%2E%2E/%2E%2E/etc/passwd"],
    ["a very long path", `/korvane-ui/${"a".repeat(20_000)}.css`],
  ])("answers %s with the page skeleton typed text/html", async (_name, address) => {
    const [result] = await fetchInPage(desktop.session, [address]);
    expect(result.error).toBeUndefined();
    expect(result.status).toBe(200);
    expect(result.type).toBe("text/html");
    expect(result.body!.equals(skeleton())).toBe(true);
  });

  it("serves the view's script and the page icon under the base path and without it", async () => {
    const script = viewScript();
    const results = await fetchInPage(desktop.session, [
      `/korvane-ui/${script}`,
      `/${script}`,
      "/korvane-ui/favicon.svg",
      "/favicon.svg",
    ]);
    expect(results.map((r) => r.type)).toEqual([
      "text/javascript",
      "text/javascript",
      "image/svg+xml",
      "image/svg+xml",
    ]);
    expect(results[0].body!.equals(file(script))).toBe(true);
    expect(results[2].body!.equals(file("favicon.svg"))).toBe(true);
  });

  it("serves the brand logo by its address relative to the skeleton, also with escaped hyphens", async () => {
    const addresses = await desktop.session.execute<string[]>(`return [
      new URL("korvane-db-logo.svg", location.href).href,
      new URL("korvane-db-logo.svg", new URL("/korvane-ui/index.html", location.href)).href,
      "/korvane%2Ddb%2Dlogo.svg",
      "/korvane-ui/korvane%2ddb%2dlogo.svg",
    ]`);
    for (const result of await fetchInPage(desktop.session, addresses)) {
      expect(result.type, result.address).toBe("image/svg+xml");
      expect(result.body!.equals(file("korvane-db-logo.svg")), result.address).toBe(true);
    }
  });

  it("fails a module script whose path names no file (it gets the skeleton, typed text/html)", async () => {
    const outcome = await desktop.session.execute<string>(`
      return await new Promise((resolve) => {
        const script = document.createElement("script");
        script.type = "module";
        script.src = "/korvane-ui/assets/index-NoSuchJs.js";
        script.onload = () => resolve("loaded");
        script.onerror = () => resolve("failed");
        document.head.appendChild(script);
      });
    `);
    expect(outcome).toBe("failed");
  });
});
