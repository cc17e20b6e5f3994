// What `make extension` produces: the unpacked folder, its manifest, and the zip that holds the same files.
import { afterAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { launchWithExtension } from "./support/extensionBrowser";
import { UNPACKED_DIR, VERSION, ZIP_PATH } from "./support/paths";

function filesUnder(dir: string): Record<string, string> {
  const found: Record<string, string> = {};
  for (const entry of readdirSync(dir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const path = join(entry.parentPath, entry.name);
    found[relative(dir, path)] = createHash("sha256").update(readFileSync(path)).digest("hex");
  }
  return found;
}

// Member name to content hash, folders left out (they carry no content).
function zipMembers(zip: string): Record<string, string> {
  const script = `import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist() if not n.endswith("/")}))`;
  return JSON.parse(execFileSync("python3", ["-c", script, zip], { encoding: "utf8" })) as Record<string, string>;
}

function pngSize(file: string): [number, number] {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

interface ChromeApi {
  runtime: { getManifest(): { version: string } };
  permissions: { getAll(): Promise<{ origins: string[]; permissions: string[] }> };
}

const manifest = JSON.parse(readFileSync(join(UNPACKED_DIR, "manifest.json"), "utf8")) as Record<string, unknown>;

describe("the packed extension", () => {
  it("zip holds exactly the files of the unpacked folder, byte for byte", () => {
    const unpacked = filesUnder(UNPACKED_DIR);
    expect(Object.keys(unpacked)).toContain("manifest.json");
    expect(zipMembers(ZIP_PATH)).toEqual(unpacked);
  });

  it("manifest: Manifest V3, the product's name and version, the page as popup, no permission beyond the hosts", () => {
    expect(manifest).toMatchObject({ manifest_version: 3, name: "Korvane DB", version: VERSION, action: { default_popup: "index.html" } });
    expect(typeof manifest.description).toBe("string");
    expect(manifest.host_permissions).toEqual(["https://*.weaviate.cloud/*", "http://localhost/*", "http://127.0.0.1/*", "http://[::1]/*"]);
    expect(manifest.optional_host_permissions).toEqual(["<all_urls>"]);
    // No API permissions, and the browser's default content-security policy.
    for (const absent of ["permissions", "optional_permissions", "content_security_policy", "background", "content_scripts"]) {
      expect(manifest).not.toHaveProperty(absent);
    }
  });

  it("icons: PNG at 16, 32, 48 and 128 pixels, each the size it is listed as", () => {
    const icons = manifest.icons as Record<string, string>;
    expect(Object.keys(icons).sort((a, b) => Number(a) - Number(b))).toEqual(["16", "32", "48", "128"]);
    for (const [size, file] of Object.entries(icons)) {
      expect(pngSize(join(UNPACKED_DIR, file))).toEqual([Number(size), Number(size)]);
    }
  });

  it("page refers to its own files by relative paths only", () => {
    const html = readFileSync(join(UNPACKED_DIR, "index.html"), "utf8");
    const references = [...html.matchAll(/\s(?:src|href)="([^"]*)"/g)].map((found) => found[1]);
    expect(references.length).toBeGreaterThan(0);
    for (const reference of references) expect(reference).toMatch(/^\.\//);
    expect(html).not.toMatch(/<script(?![^>]*\ssrc=)[^>]*>/);
  });
});

describe("the zip in Chromium", () => {
  const unzipped = mkdtempSync(join(tmpdir(), "korvane-extension-zip-"));
  afterAll(() => rmSync(unzipped, { recursive: true, force: true }));

  it("loads as an extension whose page runs under the default content-security policy", async () => {
    execFileSync("python3", ["-m", "zipfile", "-e", ZIP_PATH, unzipped]);
    const browser = await launchWithExtension(unzipped);
    try {
      const page = await browser.context.newPage();
      const refusals: string[] = [];
      page.on("console", (message) => {
        if (/content security policy/i.test(message.text())) refusals.push(message.text());
      });
      await page.goto(browser.pageUrl);
      await page.locator("main.compass-shell").waitFor();
      // The browser takes every host pattern as written (a pattern it cannot read is dropped with a mere
      // warning) and grants no API permission.
      const granted = await page.evaluate(() => (globalThis as { chrome: ChromeApi }).chrome.permissions.getAll());
      expect({ origins: [...granted.origins].sort(), permissions: granted.permissions }).toEqual({
        origins: [...(manifest.host_permissions as string[])].sort(),
        permissions: [],
      });
      expect(await page.evaluate(() => (globalThis as { chrome: ChromeApi }).chrome.runtime.getManifest().version)).toBe(VERSION);
      expect(refusals).toEqual([]);
    } finally {
      await browser.close();
    }
  });
});
