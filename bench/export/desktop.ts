// Export of 1,000,000 generated objects (10 properties) from the desktop window, as JSON Lines and as
// CSV: (a) Export pressed -> file complete on the disk, against a plain fetch loop of the same cursor
// pages in the same page; (b) the peak growth of the resident memory of the program and its web
// process during the export (the file is written by the host as the pages come, so it stays flat).
// Runs under xvfb-run with the test build of the program (make build).
import { existsSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { startWeaviateDouble } from "../../tests/weaviate-double/src/index";
import { startDesktop } from "../../tests/desktop/support/desktop";
import { freshHome } from "../../tests/desktop/support/home";
import { elementWithText, typeText } from "../../tests/desktop/support/pageDriving";
import { descendantsOf } from "../../tests/desktop/support/processes";
import { scriptedSaveDialog } from "../../tests/desktop/support/saveDialog";
import { command } from "../../tests/desktop/support/webdriver";

const OBJECTS = Number(process.env.EXPORT_OBJECTS ?? 1_000_000);
const PROPERTIES = 10;
const PAGE = 100;
const MIB = 1024 * 1024;

// The resident memory of the program and every process below it (the web process above all).
function residentBytes(pid: number): number {
  let total = 0;
  for (const p of [pid, ...descendantsOf(pid)]) {
    try {
      const match = /^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/status`, "utf8"));
      total += match ? Number(match[1]) * 1024 : 0;
    } catch {
      // the process ended meanwhile
    }
  }
  return total;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function main(): Promise<void> {
  const double = await startWeaviateDouble({ port: 0, generate: { classes: 1, objects: OBJECTS, properties: PROPERTIES } });
  const { home, env, remove } = freshHome();
  const dialog = scriptedSaveDialog();
  const desktop = await startDesktop({ env: { ...env, ...dialog.env } });
  try {
    const { session } = desktop;
    const pid = desktop.programPid()!;
    await typeText(session, await session.find("#endpoint"), double.url);
    await session.click(await session.find("form.connection-panel button[type=submit]"));
    await session.waitFor("return document.querySelectorAll('.class-tree button').length === 1", { timeoutMs: 60_000 });
    await session.click(await elementWithText(session, ".tabs button", "objects"));
    await session.waitFor("return !!document.querySelector('.object-count')", { timeoutMs: 60_000 });
    const className = await session.execute<string>("return document.querySelector('.header-title').textContent");
    console.log(`export in the desktop window: ${OBJECTS} objects of one class, ${PROPERTIES} properties, pages of ${PAGE}, no vectors`);

    // The floor: the same cursor pages read by the page's own fetch, one after another.
    // Long scripts: the driver's default gives a script 30 s.
    await command(session.baseUrl, "POST", `/session/${session.id}/timeouts`, { script: 1_800_000 });
    const floorMs = await session.executeAsync<number>(
      `const done = arguments[arguments.length - 1];
       (async () => {
         const start = performance.now();
         for (let after = ""; ; ) {
           const body = await (await fetch(${JSON.stringify(`${double.url}/v1/objects?class=${className}&limit=${PAGE}&after=`)} + after)).json();
           if (body.objects.length < ${PAGE}) break;
           after = body.objects[body.objects.length - 1].id;
         }
         return performance.now() - start;
       })().then(done);`,
    );

    for (const [format, ext] of [["JSON Lines", "jsonl"], ["CSV", "csv"]] as const) {
      const file = path.join(home, "export." + ext);
      dialog.answer(file);
      await session.click(await session.find("button.export-btn"));
      await session.click(await elementWithText(session, ".export-dialog .export-option", format));
      await session.click(await elementWithText(session, ".export-dialog .export-option", `All objects of ${className}`));
      await sleep(1000);
      const before = residentBytes(pid);
      let peak = before;
      const start = Date.now();
      await session.click(await session.find(".export-dialog button.export-run"));
      while (!existsSync(file)) {
        peak = Math.max(peak, residentBytes(pid));
        await sleep(100);
      }
      const ms = Date.now() - start;
      await session.waitFor("return !!document.querySelector('.export-dialog .export-done')", { timeoutMs: 60_000 });
      await session.click(await session.find(".export-dialog button.export-cancel"));
      const growth = (peak - before) / MIB;
      console.log(`${format}: file ${(statSync(file).size / MIB).toFixed(1)} MiB`);
      console.log(`  (a) Export -> file complete: ${ms} ms; plain fetch loop of the same pages: ${floorMs.toFixed(0)} ms`);
      console.log(`      ratio = ${(ms / floorMs).toFixed(2)} (target <= 1.3)`);
      console.log(`  (b) peak growth of the program's resident memory (host and web process): ${growth.toFixed(1)} MiB (target <= 100)`);
    }
  } finally {
    await desktop.close();
    await double.close();
    remove();
    dialog.remove();
  }
}

await main();
