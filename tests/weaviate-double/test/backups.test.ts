// Backups on the filesystem backend: a copy of the chosen classes when made, brought back by a restore
// once the classes are gone.

import { describe, expect, it } from "vitest";
import { call, useDouble } from "./helpers.js";

const double = useDouble();
const PATH = "/var/lib/weaviate/backups/nightly";
const notes = async () => (await call(double(), "GET", "/v1/objects?class=Note&limit=100")).json as { objects?: unknown[] };
const restoreStatus = async () => (await call(double(), "GET", "/v1/backups/filesystem/nightly/restore")).json as Record<string, unknown>;

describe("backups", () => {
  it("copies a class, and restores it with its objects once it is deleted", async () => {
    const made = await call(double(), "POST", "/v1/backups/filesystem", { id: "nightly", include: ["Note"] });
    expect([made.status, made.json]).toEqual([200, { backend: "filesystem", classes: ["Note"], id: "nightly", path: PATH, status: "STARTED" }]);
    expect((await call(double(), "GET", "/v1/backups/filesystem/nightly")).json).toMatchObject({ id: "nightly", path: PATH, status: "SUCCESS" });
    expect(((await call(double(), "GET", "/v1/backups/filesystem")).json as Array<{ id: string; classes: string[] }>).map((b) => [b.id, b.classes])).toEqual([["nightly", ["Note"]]]);
    const before = (await notes()).objects;

    await call(double(), "DELETE", "/v1/schema/Note");
    const restore = await call(double(), "POST", "/v1/backups/filesystem/nightly/restore", {});
    expect(restore.json).toEqual({ backend: "filesystem", classes: ["Note"], id: "nightly", path: PATH, status: "STARTED" });
    const again = await call(double(), "POST", "/v1/backups/filesystem/nightly/restore", {});
    expect([again.status, again.json]).toEqual([422, { error: [{ message: "restoration nightly already in progress" }] }]);
    expect(await restoreStatus()).toEqual({ backend: "filesystem", id: "nightly", path: PATH, status: "SUCCESS" });
    expect((await notes()).objects).toEqual(before);
  });

  it("fails a restore while the class still exists, and keeps what is there", async () => {
    await call(double(), "POST", "/v1/backups/filesystem", { id: "nightly", include: ["Note"] });
    await call(double(), "DELETE", `/v1/objects/Note/e9065d54-292b-50f2-8233-12a1cb657b35`);
    const left = (await notes()).objects;
    await call(double(), "POST", "/v1/backups/filesystem/nightly/restore", {});
    expect(await restoreStatus()).toMatchObject({ status: "FAILED", error: expect.stringContaining("Note") });
    expect((await notes()).objects).toEqual(left);
  });

  it.each([
    ["a taken id", "filesystem", { id: "nightly" }, `backup "nightly" already exists at "${PATH}"`],
    ["an id with capitals and spaces", "filesystem", { id: "Bad Id" }, "invalid backup id: 'Bad Id' allowed characters are lowercase, 0-9, _, -"],
    ["a backend without its module", "s3", { id: "x" }, 'no backup backend "s3": backup: s3 not found, did you enable the right module?'],
    ["a class that does not exist", "filesystem", { id: "x", include: ["Nope"] }, "class list is invalid: class Nope doesn't exist"],
  ])("refuses %s", async (_name, backend, body, message) => {
    await call(double(), "POST", "/v1/backups/filesystem", { id: "nightly" });
    const a = await call(double(), "POST", `/v1/backups/${backend}`, body);
    expect([a.status, a.json]).toEqual([422, { error: [{ message }] }]);
  });
});
