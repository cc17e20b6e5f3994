// What the page downloads goes where the user chooses in the save dialog, and nowhere else. The
// dialog is answered by the test through the test build's seam (support/saveDialog.ts), and once
// by its keys, as the user does, with xdotool.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { startDesktop, type Desktop } from "./support/desktop";
import { startElsewhere, type Elsewhere } from "./support/elsewhere";
import { eventually, freshHome, sleep } from "./support/home";
import { addDownloadLinks } from "./support/pageDriving";
import { scriptedSaveDialog, visibleWindows, xdotool } from "./support/saveDialog";

/** Runs in the page: a download of a Blob of `parts` (text, or byte arrays), as the page makes one. */
const DOWNLOAD_BLOB = `
  const [parts, name, how] = arguments;
  const blob = new Blob(parts.map((part) => (typeof part === "string" ? part : new Uint8Array(part))));
  const url = URL.createObjectURL(blob);
  if (how === "navigate") {
    location.href = url;
  } else {
    const a = document.createElement("a");
    a.href = url;
    if (name !== null) a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  URL.revokeObjectURL(url);
`;

describe("saving what the page downloads", () => {
  const { home, env, left, remove } = freshHome();
  const dialog = scriptedSaveDialog();
  const { answer, asked, failed } = dialog;
  const downloads = path.join(home, "Downloads");
  let desktop: Desktop;
  let before: string[];

  const download = (parts: (string | number[])[], name: string | null, how: "link" | "navigate" = "link") =>
    desktop.session.execute(DOWNLOAD_BLOB, parts, name, how);
  const pageStillUsable = async () => {
    expect(await desktop.session.url()).toBe("korvane://localhost/index.html");
    expect(await desktop.session.execute("return !!document.querySelector('#root > *')")).toBe(true);
  };

  beforeAll(async () => {
    mkdirSync(downloads);
    mkdirSync(path.join(home, ".config"));
    writeFileSync(path.join(home, ".config/user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    desktop = await startDesktop({ env: { ...env, ...dialog.env } });
  });
  afterAll(async () => {
    await desktop?.close();
    remove();
    dialog.remove();
  });
  beforeEach(() => {
    before = left();
  });

  it("writes the page's file at the chosen path, byte for byte, proposing the page's name in the home folder", async () => {
    const exports = path.join(home, "exports");
    mkdirSync(exports);
    const chosen = path.join(exports, "chosen.jsonl");
    answer(chosen);
    const bytes = Array.from({ length: 256 }, (_, i) => i);
    const parts = ['{"name":"Wörter ☃"}\n', bytes, "x".repeat(3 << 20), "\r\nend"];
    await download(parts, "Article-2027-01-02.jsonl");

    expect(await dialog.next(0)).toEqual({
      name: "Article-2027-01-02.jsonl",
      folder: home,
      save: true,
      confirmsOverwrite: true,
      accept: "_Save",
      modal: true,
      parent: "Korvane DB",
    });
    const expected = Buffer.concat(parts.map((part) => (typeof part === "string" ? Buffer.from(part) : Buffer.from(part))));
    expect(await eventually(() => existsSync(chosen) && statSync(chosen).size === expected.length)).toBe(true);
    expect(readFileSync(chosen).equals(expected)).toBe(true);
    // Nothing else: no unfinished file beside it, nothing in Downloads.
    expect(readdirSync(exports)).toEqual(["chosen.jsonl"]);
    expect(left(before)).toEqual([exports + "/", chosen]);
    expect(failed()).toEqual([]);
    await pageStillUsable();
  });

  it("opens the next dialog in the last folder, and replaces the file the user chose to overwrite", async () => {
    const chosen = path.join(home, "exports", "chosen.jsonl");
    answer(chosen);
    const count = asked().length;
    await download(["second\n"], "Article-2027-01-03.csv");
    expect(await dialog.next(count)).toMatchObject({ name: "Article-2027-01-03.csv", folder: path.dirname(chosen) });
    expect(await eventually(() => readFileSync(chosen, "utf8") === "second\n")).toBe(true);
    expect(readdirSync(path.dirname(chosen))).toEqual(["chosen.jsonl"]);
    expect(left(before)).toEqual([]);
  });

  it("saves an empty file (an export of no objects) as an empty file", async () => {
    const chosen = path.join(home, "exports", "empty.jsonl");
    answer(chosen);
    await download([], "Article-2027-01-02.jsonl");
    expect(await eventually(() => existsSync(chosen))).toBe(true);
    expect(statSync(chosen).size).toBe(0);
    expect(left(before)).toEqual([chosen]);
  });

  it("proposes one plain file name: no folders, no leading dots, a fallback when the page gives none", async () => {
    answer("");
    const cases: [string | null, "link" | "navigate", string][] = [
      ["../../.profile", "link", "profile"],
      [null, "link", "export"],
      [null, "navigate", "export"],
    ];
    for (const [name, how, proposed] of cases) {
      const count = asked().length;
      await download(["text"], name, how);
      expect((await dialog.next(count)).name, `${name} by ${how}`).toBe(proposed);
    }
    await pageStillUsable();
  });

  it("writes nothing when the dialog is cancelled", async () => {
    answer("");
    const count = asked().length;
    await download(["never written"], "Article-2027-01-02.json");
    await dialog.next(count);
    await sleep(1_000);
    expect(left(before)).toEqual([]);
    expect(readdirSync(downloads)).toEqual([]);
    await pageStillUsable();
  });

  it("writes nothing and tells the user when the chosen folder cannot take the file", async () => {
    const notAFolder = path.join(home, "plain-file");
    writeFileSync(notAFolder, "stays");
    before.push(notAFolder);
    const chosen = path.join(notAFolder, "Article.json");
    answer(chosen);
    const count = asked().length;
    await download(["never written"], "Article-2027-01-02.json");
    await dialog.next(count);
    expect(await eventually(() => failed().length > 0)).toBe(true);
    expect(failed()[0]).toContain(chosen);
    expect(left(before)).toEqual([]);
    expect(readFileSync(notAFolder, "utf8")).toBe("stays");
    await pageStillUsable();
  });

  describe("downloads the page did not make", () => {
    let elsewhere: Elsewhere;
    beforeAll(async () => {
      elsewhere = await startElsewhere(
        { "Content-Type": "application/octet-stream", "Content-Disposition": 'attachment; filename="fetched.bin"' },
        "elsewhere",
      );
    });
    afterAll(() => elsewhere?.close());

    it("are refused: no dialog, no request, nothing written", async () => {
      answer(path.join(home, "refused.bin"));
      const count = asked().length;
      const links = await addDownloadLinks(desktop.session, [
        [elsewhere.base + "/linked.bin", "linked.bin"],
        ["data:text/plain,hello", "data.txt"],
        ["/korvane-ui/favicon.svg", "icon.svg"],
      ]);
      for (const link of links) await desktop.session.click(await desktop.session.find(`#${link}`));
      await desktop.session.execute("location.href = arguments[0] + '/navigated.bin'", elsewhere.base);
      await desktop.session.execute("for (const a of document.querySelectorAll('[id^=download-]')) a.remove()");
      // A download would show up within moments; none may.
      expect(await eventually(() => asked().length > count || left(before).length > 0, 30)).toBe(false);
      expect(elsewhere.requests).toEqual([]);
      expect(readdirSync(downloads)).toEqual([]);
      await pageStillUsable();
    });
  });
});

describe("the desktop's own save dialog, answered with its keys", () => {
  const { home, env, left, remove } = freshHome();
  const chosen = path.join(home, "typed", "Typed.jsonl");
  let desktop: Desktop;
  let before: string[];

  // Starts a download of `text` and waits for the dialog it opens; its window, focused.
  const openDialog = async (text: string): Promise<string> => {
    await desktop.session.execute(DOWNLOAD_BLOB, [text], "Article-2027-01-02.jsonl", "link");
    expect(await eventually(() => visibleWindows("^Save As$").length === 1)).toBe(true);
    const window = visibleWindows("^Save As$")[0];
    xdotool("windowfocus", "--sync", window);
    return window;
  };
  const typePath = () => {
    xdotool("key", "ctrl+a");
    xdotool("type", "--delay", "5", chosen);
    xdotool("key", "Return");
  };
  const contentIs = (text: string) => eventually(() => existsSync(chosen) && readFileSync(chosen, "utf8") === text);

  beforeAll(async () => {
    mkdirSync(path.dirname(chosen));
    desktop = await startDesktop({ env });
  });
  afterAll(async () => {
    await desktop?.close();
    remove();
  });
  beforeEach(() => {
    before = left();
  });

  it("saves where the user types the path, and lists it among no recent files", async () => {
    await openDialog("typed first\n");
    typePath();
    expect(await contentIs("typed first\n")).toBe(true);
    // Only the chosen file: GTK's list of recent files, shared by every GTK program, gets no entry
    // (the chooser's empty folders and an empty list are GTK's own, allowed by freshHome).
    await sleep(500);
    expect(left(before)).toEqual([chosen]);
    const recent = path.join(home, ".local/share/recently-used.xbel");
    expect(existsSync(recent) ? readFileSync(recent, "utf8") : "").not.toContain(pathToFileURL(chosen).href);
  });

  it("replaces an existing file only once the user confirms it", async () => {
    await openDialog("typed second\n");
    const windows = visibleWindows().length;
    typePath();
    // GTK asks before replacing; the file stays as it was until the answer.
    expect(await eventually(() => visibleWindows().length > windows)).toBe(true);
    expect(readFileSync(chosen, "utf8")).toBe("typed first\n");
    xdotool("key", "alt+r");
    expect(await contentIs("typed second\n")).toBe(true);
    expect(readdirSync(path.dirname(chosen))).toEqual(["Typed.jsonl"]);
  });

  it("writes nothing when the user presses Escape, and the page goes on", async () => {
    await openDialog("never written\n");
    xdotool("key", "Escape");
    expect(await eventually(() => visibleWindows("^Save As$").length === 0)).toBe(true);
    await sleep(500);
    expect(readFileSync(chosen, "utf8")).toBe("typed second\n");
    expect(left(before)).toEqual([]);
    expect(await desktop.session.url()).toBe("korvane://localhost/index.html");
    await desktop.session.click(await desktop.session.find("form.connection-panel button[type=submit]"));
  });
});
