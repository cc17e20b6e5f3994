// Backups on the filesystem backend, kept in memory: a backup copies its classes (schema, tenants and
// objects) when it is made; a restore brings back classes that are gone, a moment later, as the server's
// restore runs on its own.

import { forbidden } from "../auth/access.js";
import { DoubleContext } from "../context.js";
import { upperFirst } from "../db/schema.js";
import { ClassState } from "../db/store.js";
import { T } from "../json/bind.js";
import { Reply, errorList, jsonReply } from "../http/reply.js";
import { DoubleRequest, bindBody } from "../http/request.js";
import { Router } from "../http/router.js";

const BACKUPS_PATH = "/var/lib/weaviate/backups";
const BACKUP_ID = /^[a-z0-9_-]+$/;
/** How long a restore runs before it puts the classes back (unless its status is asked for first). */
const RESTORE_MS = 500;

export interface Backup {
  id: string;
  classes: string[];
  copies: ClassState[];
  startedAt: string;
  completedAt: string;
  /** Gigabytes, as the server reports a backup's size. */
  size: number;
  restore?: { status: "STARTED" | "SUCCESS" | "FAILED"; classes: string[]; error?: string };
}

const BackupModel = T.struct("BackupCreateRequest", { id: T.string(), include: T.slice(T.string(), "[]string"), exclude: T.slice(T.string(), "[]string"), config: T.any });
const RestoreModel = T.struct("BackupRestoreRequest", { include: T.slice(T.string(), "[]string"), exclude: T.slice(T.string(), "[]string"), config: T.any, overwriteAlias: T.bool });

function copyOf(state: ClassState): ClassState {
  const copy = new ClassState(structuredClone(state.def));
  for (const [tenant, status] of state.tenants) copy.tenants.set(tenant, status);
  for (const [tenant, objects] of state.shards) {
    const shard = copy.shard(tenant);
    for (const [id, obj] of objects) shard.set(id, structuredClone(obj));
  }
  return copy;
}

function refusal(req: DoubleRequest, ctx: DoubleContext): Reply | null {
  const text = forbidden(req, ctx, { action: "manage_backups", collection: "*" });
  return text ? errorList(403, text) : null;
}

/** The backend and, where the path names one, the backup; or the refusal. */
function open(req: DoubleRequest, ctx: DoubleContext, needBackup: boolean): { reply: Reply } | { backup?: Backup; path: string } {
  const refused = refusal(req, ctx);
  if (refused) return { reply: refused };
  const backend = req.params.backend;
  if (backend !== "filesystem") return { reply: errorList(422, `no backup backend "${backend}": backup: ${backend} not found, did you enable the right module?`) };
  const id = req.params.id;
  if (!needBackup) return { path: BACKUPS_PATH };
  const backup = ctx.backups.get(id);
  if (!backup) return { reply: errorList(404, `backup "${id}" not found`) };
  return { backup, path: `${BACKUPS_PATH}/${id}` };
}

/** The classes a request names (include, else all but exclude) out of those it may take. */
function chosen(all: string[], include: string[] = [], exclude: string[] = []): string[] | string {
  if (include.length && exclude.length) return "malformed request: 'include' and 'exclude' cannot both contain class names";
  const names = include.length ? include.map(upperFirst) : all.filter((c) => !exclude.map(upperFirst).includes(c));
  const missing = names.find((c) => !all.includes(c));
  if (missing) return `class list is invalid: class ${missing} doesn't exist`;
  return names.length ? names : "no available classes to back up";
}

function create(req: DoubleRequest, ctx: DoubleContext): Reply {
  const bound = bindBody<{ id?: string; include?: string[]; exclude?: string[] }>(req, BackupModel, true);
  if (!bound.ok) return bound.reply;
  const opened = open(req, ctx, false);
  if ("reply" in opened) return opened.reply;
  const body = bound.value ?? {};
  const id = body.id ?? "";
  if (!BACKUP_ID.test(id)) return errorList(422, `invalid backup id: '${id}' allowed characters are lowercase, 0-9, _, -`);
  const path = `${BACKUPS_PATH}/${id}`;
  if (ctx.backups.has(id)) return errorList(422, `backup "${id}" already exists at "${path}"`);
  const classes = chosen(ctx.db.names(), body.include, body.exclude);
  if (typeof classes === "string") return errorList(422, classes);
  const copies = classes.map((c) => copyOf(ctx.db.get(c)!));
  const bytes = JSON.stringify(copies.map((c) => [c.def, [...c.shards.values()].flatMap((s) => [...s.values()])])).length;
  const now = new Date().toISOString();
  ctx.backups.set(id, { id, classes, copies, startedAt: now, completedAt: now, size: bytes / 1024 ** 3 });
  return jsonReply(200, { backend: "filesystem", classes, id, path, status: "STARTED" });
}

function status(req: DoubleRequest, ctx: DoubleContext): Reply {
  const opened = open(req, ctx, true);
  if ("reply" in opened) return opened.reply;
  const b = opened.backup!;
  return jsonReply(200, { backend: "filesystem", completedAt: b.completedAt, id: b.id, path: opened.path, size: b.size, startedAt: b.startedAt, status: "SUCCESS" });
}

function list(req: DoubleRequest, ctx: DoubleContext): Reply {
  const opened = open(req, ctx, false);
  if ("reply" in opened) return opened.reply;
  return jsonReply(200, [...ctx.backups.values()].map((b) => ({ classes: b.classes, completedAt: b.completedAt, id: b.id, size: b.size, startedAt: b.startedAt, status: "SUCCESS" })));
}

/** Ends a running restore: the classes come back unless one of them exists again. */
function finishRestore(ctx: DoubleContext, backup: Backup): void {
  const restore = backup.restore;
  if (!restore || restore.status !== "STARTED" || ctx.backups.get(backup.id) !== backup) return;
  const present = restore.classes.filter((c) => ctx.db.get(c));
  if (present.length) {
    backup.restore = { ...restore, status: "FAILED", error: `restore class ${present.join(", ")}: class already exists` };
    return;
  }
  for (const name of restore.classes) {
    const copy = copyOf(backup.copies.find((c) => c.def.class === name)!);
    ctx.db.classes.set(name, copy);
  }
  backup.restore = { ...restore, status: "SUCCESS" };
}

function restore(req: DoubleRequest, ctx: DoubleContext): Reply {
  const bound = bindBody<{ include?: string[]; exclude?: string[] }>(req, RestoreModel, false);
  if (!bound.ok) return bound.reply;
  const opened = open(req, ctx, true);
  if ("reply" in opened) return opened.reply;
  const backup = opened.backup!;
  if (backup.restore?.status === "STARTED") return errorList(422, `restoration ${backup.id} already in progress`);
  const classes = chosen(backup.classes, bound.value?.include, bound.value?.exclude);
  if (typeof classes === "string") return errorList(422, classes);
  backup.restore = { status: "STARTED", classes };
  setTimeout(() => finishRestore(ctx, backup), RESTORE_MS).unref();
  return jsonReply(200, { backend: "filesystem", classes, id: backup.id, path: opened.path, status: "STARTED" });
}

function restoreStatus(req: DoubleRequest, ctx: DoubleContext): Reply {
  const opened = open(req, ctx, true);
  if ("reply" in opened) return opened.reply;
  const backup = opened.backup!;
  if (!backup.restore) return errorList(404, `restore of backup "${backup.id}" not found`);
  finishRestore(ctx, backup);
  const { status: state, error } = backup.restore;
  return jsonReply(200, { backend: "filesystem", ...(error ? { error } : {}), id: backup.id, path: opened.path, status: state });
}

export function addBackupRoutes(router: Router<DoubleContext>): void {
  router
    .add("POST", "/v1/backups/{backend}", create)
    .add("GET", "/v1/backups/{backend}", list)
    .add("GET", "/v1/backups/{backend}/{id}", status)
    .add("POST", "/v1/backups/{backend}/{id}/restore", restore)
    .add("GET", "/v1/backups/{backend}/{id}/restore", restoreStatus);
}
