// Turns the extension build of the page (build/extension/, from web/vite.extension.config.ts) into the
// unpacked extension, adding its manifest and icons, and packs the folder as build/korvane-db-extension-<version>.zip.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../../", import.meta.url));
const unpacked = join(root, "build/extension");
const { version } = JSON.parse(readFileSync(join(root, "package.json"), "utf8")) as { version: string };
export const ICON_SIZES = [16, 32, 48, 128];

const manifest = JSON.parse(readFileSync(join(root, "packaging/extension/manifest.json"), "utf8")) as Record<string, unknown>;
manifest.version = version;
writeFileSync(join(unpacked, "manifest.json"), JSON.stringify(manifest, null, 2) + "\n");

// Drawn from the page's own logo at build time, so the icons never drift from it.
mkdirSync(join(unpacked, "icons"), { recursive: true });
for (const size of ICON_SIZES) {
  execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), "-o", join(unpacked, `icons/${size}.png`),
    join(root, "web/public/korvane-db-logo.svg")]);
}

const zip = join(root, `build/korvane-db-extension-${version}.zip`);
rmSync(zip, { force: true });
execFileSync("python3", ["-m", "zipfile", "-c", zip, ...readdirSync(unpacked).sort()], { cwd: unpacked });
console.log(`extension: ${unpacked} and ${zip}`);
