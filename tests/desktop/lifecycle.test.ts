// What the program refuses and what it leaves behind: other origins, other windows, files on
// disk, a second instance, and the end of the process with its window.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createServer as createTcpServer, type Socket } from "node:net";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import type { AddressInfo } from "node:net";
import { startDesktop, type Desktop } from "./support/desktop";
import { startElsewhere, type Elsewhere } from "./support/elsewhere";
import { eventually, filesBelow, freshHome, sleep } from "./support/home";
import { addDownloadLinks } from "./support/pageDriving";
import { automationBinary } from "./support/paths";
import { isAlive, waitUntilGone } from "./support/processes";
import { startSessionBus } from "./support/sessionBus";

async function closeAndWait(desktop: Desktop): Promise<void> {
  const pid = desktop.programPid();
  await desktop.session.closeWindow().catch(() => undefined);
  if (pid !== undefined) await waitUntilGone(pid);
}

describe("navigation and windows", () => {
  let desktop: Desktop;
  let elsewhere: Elsewhere;
  let base: string;
  let requests: string[];
  beforeAll(async () => {
    elsewhere = await startElsewhere({ "Content-Type": "text/html" }, "<title>elsewhere</title><p>elsewhere</p>");
    ({ base, requests } = elsewhere);
    desktop = await startDesktop();
  });
  afterAll(async () => {
    await desktop?.close();
    await elsewhere?.close();
  });

  const stillHome = async () => {
    expect(await desktop.session.url()).toBe("korvane://localhost/index.html");
    expect(await desktop.session.execute("return typeof window.__KORVANE_HOST__")).toBe("object");
  };

  it("lets the page fetch other origins (CORS) while refusing to navigate there", async () => {
    const text = await desktop.session.execute<string>(
      "return await (await fetch(arguments[0] + '/fetched')).text()",
      base,
    );
    expect(text).toContain("elsewhere");
    requests.length = 0;

    await desktop.session.execute("location.href = arguments[0] + '/assigned'", base);
    await sleep(800);
    await stillHome();

    const link = await desktop.session.execute<string>(`
      const a = document.createElement("a");
      a.href = arguments[0] + "/clicked"; a.id = "away"; a.textContent = "away";
      document.body.appendChild(a);
      return a.id;
    `, base);
    await desktop.session.click(await desktop.session.find(`#${link}`));
    await sleep(800);
    await stillHome();
    expect(requests).toEqual([]);
  });

  it("opens no other window, from window.open or from a link to a new window", async () => {
    const opened = await desktop.session.execute("return window.open(arguments[0] + '/popup') === null", base);
    expect(opened).toBe(true);
    await desktop.session.execute(`
      const a = document.createElement("a");
      a.href = arguments[0] + "/blank"; a.target = "_blank"; a.id = "blank"; a.textContent = "new";
      document.body.appendChild(a);
    `, base);
    await desktop.session.click(await desktop.session.find("#blank"));
    await sleep(800);
    expect(await desktop.session.windowHandles()).toHaveLength(1);
    await stillHome();
    expect(requests).toEqual([]);
  });

  it("keeps frames of other origins out", async () => {
    const state = await desktop.session.execute<string>(`
      const frame = document.createElement("iframe");
      frame.src = arguments[0] + "/framed";
      document.body.appendChild(frame);
      await new Promise((resolve) => setTimeout(resolve, 800));
      let state;
      try { state = frame.contentWindow.location.href; } catch (error) { state = "cross-origin"; }
      frame.remove();
      return state;
    `, base);
    expect(state).not.toBe("cross-origin");
    expect(requests).toEqual([]);
  });
});

describe("the program's life", () => {
  it("writes nothing under HOME (cookies, storage and caches stay in memory)", async () => {
    const { env, left, remove } = freshHome();
    const desktop = await startDesktop({ env });
    try {
      const stored = await desktop.session.execute<string>(`
        localStorage.setItem("k", "v");
        sessionStorage.setItem("k", "v");
        document.cookie = "c=1; max-age=3600";
        await new Promise((resolve, reject) => {
          const open = indexedDB.open("korvane-probe", 1);
          open.onupgradeneeded = () => open.result.createObjectStore("s");
          open.onsuccess = () => { open.result.close(); resolve(null); };
          open.onerror = () => reject(open.error);
        });
        return localStorage.getItem("k");
      `);
      expect(stored).toBe("v");
      await closeAndWait(desktop);
    } finally {
      await desktop.close();
    }
    const written = left();
    remove();
    expect(written).toEqual([]);
  });

  it("starts no download by itself: links with a download attribute write nothing, to the download folder or elsewhere", async () => {
    const { home, env, left, remove } = freshHome();
    const downloads = path.join(home, "Downloads");
    mkdirSync(downloads);
    mkdirSync(path.join(home, ".config"));
    writeFileSync(path.join(home, ".config/user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    const before = filesBelow(home);
    const desktop = await startDesktop({ env });
    try {
      const blob = await desktop.session.execute<string>('return URL.createObjectURL(new Blob(["text"]))');
      const links = await addDownloadLinks(desktop.session, [
        ["/korvane-ui/favicon.svg", "icon.svg"],
        [blob, "text.txt"],
      ]);
      for (const link of links) await desktop.session.click(await desktop.session.find(`#${link}`));
      // The page's own file waits for the save dialog, which nobody answers here; the window then
      // closes with the dialog open. A download would show up within moments; none may appear.
      expect(await eventually(() => left(before).length > 0, 30)).toBe(false);
      await closeAndWait(desktop);
    } finally {
      await desktop.close();
    }
    const written = left(before);
    remove();
    expect(written).toEqual([]);
  });

  it("ends when its window is closed", async () => {
    const desktop = await startDesktop();
    try {
      const pid = desktop.programPid();
      expect(pid).toBeDefined();
      await desktop.session.closeWindow().catch(() => undefined);
      expect(await waitUntilGone(pid!)).toBe(true);
    } finally {
      await desktop.close();
    }
  });

  it("ends with status 0 and no critical message when closed while a command waits for its answer", async () => {
    // A server that accepts and holds every connection, and answers only when told to.
    const held: Socket[] = [];
    const server = createTcpServer((socket) => held.push(socket));
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", () => resolve()));
    const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/stalled`;
    // The driver starts the program through a script that keeps its exit status and errors.
    const dir = mkdtempSync(path.join(tmpdir(), "korvane-exit-"));
    const launcher = path.join(dir, "launch");
    writeFileSync(
      launcher,
      `#!/bin/sh\n"${realpathSync(automationBinary)}" "$@" 2>"${dir}/stderr"\necho $? >"${dir}/status"\n`,
      { mode: 0o755 },
    );
    const desktop = await startDesktop({ launcher });
    try {
      await desktop.session.execute(
        `window.__KORVANE_HOST__.invoke("native_http_fetch", { request: { url: arguments[0], method: "GET", headers: {} } });`,
        url,
      );
      expect(await eventually(() => held.length > 0)).toBe(true);
      await desktop.session.closeWindow().catch(() => undefined);
      // The answer arrives while the program shuts down.
      for (const socket of held) socket.end("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      expect(await eventually(() => existsSync(`${dir}/status`) && readFileSync(`${dir}/status`, "utf8") !== "", 150)).toBe(true);
    } finally {
      await desktop.close();
      for (const socket of held) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    }
    const status = readFileSync(`${dir}/status`, "utf8").trim();
    const errors = readFileSync(`${dir}/stderr`, "utf8");
    rmSync(dir, { recursive: true, force: true });
    expect(status).toBe("0");
    // GLib's form for criticals and errors, from GLib, GTK or WebKit alike: "Domain-CRITICAL **: …".
    expect(errors).not.toMatch(/-(CRITICAL|ERROR) \*\*/);
  });

  it("starts a second, independent window and process while one runs, also with a session bus", async () => {
    const bus = await startSessionBus();
    const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address };
    const first = await startDesktop({ env });
    try {
      const second = await startDesktop({ env });
      try {
        const pids = [first.programPid(), second.programPid()];
        expect(pids.every((pid) => pid !== undefined && isAlive(pid))).toBe(true);
        expect(new Set(pids).size).toBe(2);
        expect(await first.session.title()).toBe("Korvane DB");
        expect(await second.session.title()).toBe("Korvane DB");
        // Each window keeps its own page state.
        await first.session.execute("window.marker = 'first'");
        expect(await second.session.execute("return window.marker ?? null")).toBeNull();
      } finally {
        await second.close();
      }
    } finally {
      await first.close();
      await bus.stop();
    }
  });
});
