// Export of 1,000,000 generated objects (10 properties) from the desktop window, as JSON Lines and as
// CSV: (a) Export pressed -> file complete on the disk, against a plain fetch loop of the same cursor
// pages in the same page (each the quickest of a few runs taking turns); (b) the peak growth of the
// resident memory of the program and its web process during the export (the file is written by the
// host as the pages come, so it stays flat).
// Runs under xvfb-run with the test build of the program (make build).
import { existsSync, readFileSync, rmSync, statSync } from "node:fs";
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
// Runs of each export, taking turns with the floor (EXPORT_ROUNDS to change it).
const ROUNDS = Number(process.env.EXPORT_ROUNDS ?? 2);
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
    const floor = () =>
      session.executeAsync<number>(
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

    // One export: Export pressed -> file complete, and the peak growth of the resident memory meanwhile.
    const exportOnce = async (format: string, ext: string, round: number) => {
      const file = path.join(home, `export-${round}.${ext}`);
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
      const size = statSync(file).size;
      rmSync(file);
      return { ms, growth: (peak - before) / MIB, size };
    };

    // The machine is shared: a burst of other work only ever adds time. So the floor and the exports
    // take turns, every export between two floors, and each is counted by its quickest run.
    const formats = [["JSON Lines", "jsonl"], ["CSV", "csv"]] as const;
    const floors = [await floor()];
    const runs = new Map<string, { ms: number; growth: number; size: number }[]>(formats.map(([format]) => [format, []]));
    for (let round = 0; round < ROUNDS; round++) {
      for (const [format, ext] of formats) runs.get(format)!.push(await exportOnce(format, ext, round));
      floors.push(await floor());
    }
    const floorMs = Math.min(...floors);
    console.log(`plain fetch loop of the same pages: ${floors.map((ms) => ms.toFixed(0)).join(", ")} ms (quickest ${floorMs.toFixed(0)})`);
    for (const [format] of formats) {
      const results = runs.get(format)!;
      const ms = Math.min(...results.map((run) => run.ms));
      const growth = Math.max(...results.map((run) => run.growth));
      console.log(`${format}: file ${(results[0].size / MIB).toFixed(1)} MiB`);
      console.log(`  (a) Export -> file complete: ${results.map((run) => run.ms).join(", ")} ms (quickest ${ms}); quickest plain fetch loop: ${floorMs.toFixed(0)} ms`);
      console.log(`      ratio = ${(ms / floorMs).toFixed(2)} (target <= 1.3)`);
      console.log(`  (b) peak growth of the program's resident memory (host and web process), largest of the runs: ${growth.toFixed(1)} MiB (target <= 100)`);
    }
  } finally {
    await desktop.close();
    await double.close();
    remove();
    dialog.remove();
  }
}

await main();
