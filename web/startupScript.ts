// The start-up script: the module index.html loads and every chunk it imports statically, that is
// what the idle window and the Overview need. A dynamic import() (a tab's code) loads later and is
// not part of it. Read from a built dist folder, by the build's budget check and by the benchmark.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";

// 0.3 of the earlier release's page script (218,894 bytes).
export const STARTUP_SCRIPT_BUDGET = 65_668;

// `import{a as b}from"./x.js"`, `import"./x.js"`, `export{c}from"./x.js"`; never `import("./x.js")`.
const STATIC_IMPORT = /\b(?:import|export)\s*(?:[^"'();]*?\bfrom\s*)?["']\.\/([^"']+\.js)["']/g;

export interface PageScript {
  startupFiles: string[];
  startupBytes: number;
  totalBytes: number;
}

export function measurePageScript(distDir: string): PageScript {
  const assets = join(distDir, "assets");
  const html = readFileSync(join(distDir, "index.html"), "utf8");
  const entry = /<script type="module"[^>]*\ssrc="[^"]*\/assets\/([^"/]+\.js)"/.exec(html)?.[1];
  if (entry === undefined) throw new Error("index.html of " + distDir + " loads no module script");
  const startupFiles: string[] = [];
  const pending = [entry];
  let startupBytes = 0;
  while (pending.length > 0) {
    const file = pending.pop()!;
    if (startupFiles.includes(file)) continue;
    startupFiles.push(file);
    const code = readFileSync(join(assets, file));
    startupBytes += code.length;
    for (const found of code.toString("utf8").matchAll(STATIC_IMPORT)) pending.push(found[1]);
  }
  let totalBytes = 0;
  for (const file of readdirSync(assets)) {
    if (file.endsWith(".js")) totalBytes += readFileSync(join(assets, file)).length;
  }
  return { startupFiles, startupBytes, totalBytes };
}
