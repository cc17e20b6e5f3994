import { describe, expect, it, vi } from "vitest";
import { exportListUrl, exportProgressText, exportObjectUrl, readAhead } from "./exportPages";

describe("exportProgressText", () => {
  it.each([
    [{ done: 12300, total: 50000 }, "12,300 of 50,000 objects"],
    [{ done: 0, total: 0 }, "0 of 0 objects"],
    [{ done: 1, total: 1 }, "1 of 1 object"],
    [{ done: 1200, total: null }, "1,200 objects"],
    [{ done: 1, total: null }, "1 object"],
    [{ done: 120, total: 100 }, "120 of 120 objects"],
  ])("%j reads %s", (progress, expected) => {
    expect(exportProgressText(progress)).toBe(expected);
  });
});

describe("page addresses", () => {
  it.each([
    [{ className: "Article" }, "", false, "http://h/v1/objects?class=Article&limit=100&after="],
    [{ className: "Article" }, "id-9", true, "http://h/v1/objects?class=Article&limit=100&after=id-9&include=vector"],
    [{ className: "Ticket", tenant: "a b" }, "", true, "http://h/v1/objects?class=Ticket&limit=100&tenant=a%20b&after=&include=vector"],
  ])("%j after %s, vectors %s", (scope, after, vectors, expected) => {
    expect(exportListUrl("http://h", scope, after, vectors)).toBe(expected);
  });

  it.each([
    [{ className: "Article" }, true, "http://h/v1/objects/Article/x1?include=vector"],
    [{ className: "Ticket", tenant: "acme" }, true, "http://h/v1/objects/Ticket/x1?tenant=acme&include=vector"],
    [{ className: "Ticket", tenant: "acme" }, false, "http://h/v1/objects/Ticket/x1?tenant=acme"],
  ])("one object of %j, vectors %s", (scope, vectors, expected) => {
    expect(exportObjectUrl("http://h", scope, "x1", vectors)).toBe(expected);
  });
});

describe("readAhead", () => {
  // A source of `count` pages that logs when each is asked for and when it ends.
  function source(count: number, log: string[], failAt = -1) {
    return (async function* () {
      try {
        for (let n = 1; n <= count; n++) {
          log.push("ask " + n);
          await Promise.resolve();
          if (n === failAt) throw new Error("page " + n + " failed");
          yield n;
        }
      } finally {
        log.push("ended");
      }
    })();
  }

  it("asks for the next page as soon as one is taken, never two ahead", async () => {
    const log: string[] = [];
    for await (const n of readAhead(source(3, log), () => true)) {
      log.push("took " + n);
      await new Promise((resolve) => setTimeout(resolve, 5));
      log.push("wrote " + n);
    }
    expect(log).toEqual(["ask 1", "ask 2", "took 1", "wrote 1", "ask 3", "took 2", "wrote 2", "ended", "took 3", "wrote 3"]);
  });

  it("once told to stop, still hands over the page it has and asks for no other", async () => {
    const log: string[] = [];
    let goOn = true;
    const taken: number[] = [];
    for await (const n of readAhead(source(5, log), () => goOn)) {
      taken.push(n);
      if (n === 2) goOn = false;
    }
    expect(taken).toEqual([1, 2, 3]);
    expect(log).toEqual(["ask 1", "ask 2", "ask 3", "ended"]);
  });

  it("a failed page read ahead fails where it is awaited, or nowhere once the reader has left", async () => {
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    try {
      const taken: number[] = [];
      await expect(
        (async () => {
          for await (const n of readAhead(source(5, [], 3), () => true)) taken.push(n);
        })(),
      ).rejects.toThrow("page 3 failed");
      expect(taken).toEqual([1, 2]);
      const log: string[] = [];
      for await (const n of readAhead(source(5, log, 2), () => true)) if (n === 1) break;
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(log).toEqual(["ask 1", "ask 2", "ended"]);
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off("unhandledRejection", unhandled);
    }
  });
});
