// Shared test plumbing: a double per test file on a free port, and small request helpers.

import { afterAll, beforeAll, beforeEach } from "vitest";
import { request as httpRequest } from "node:http";
import { WeaviateDouble, WeaviateDoubleOptions, startWeaviateDouble } from "../src/index.js";

export interface Answer {
  status: number;
  reason: string;
  headers: Record<string, string | string[] | undefined>;
  text: string;
  json: unknown;
}

/** Starts one double for the file (reset to the seed before every test) and returns a getter for it. */
export function useDouble(options: WeaviateDoubleOptions = {}): () => WeaviateDouble {
  let double: WeaviateDouble | undefined;
  beforeAll(async () => {
    double = await startWeaviateDouble({ port: 0, ...options });
  });
  beforeEach(async () => {
    await call(double!, "POST", "/__double/reset");
  });
  afterAll(async () => {
    await double?.close();
  });
  return () => double!;
}

/**
 * One HTTP request with Node's client (not fetch, so that status texts, raw headers and odd bodies are
 * seen exactly as sent). A JSON `body` value is encoded and sent with Content-Type application/json
 * unless headers say otherwise; a string or Buffer is sent as is.
 */
export function call(
  double: WeaviateDouble,
  method: string,
  path: string,
  body?: unknown,
  headers: Record<string, string> = {},
): Promise<Answer> {
  let payload: Buffer | undefined;
  const h: Record<string, string> = { ...headers };
  if (body !== undefined) {
    if (typeof body === "string" || Buffer.isBuffer(body)) payload = Buffer.isBuffer(body) ? body : Buffer.from(body, "utf8");
    else {
      payload = Buffer.from(JSON.stringify(body), "utf8");
      if (!Object.keys(h).some((k) => k.toLowerCase() === "content-type")) h["Content-Type"] = "application/json";
    }
  }
  if (payload) h["Content-Length"] = String(payload.length);
  return new Promise((resolve, reject) => {
    const req = httpRequest(
      { host: "127.0.0.1", port: double.port, method, path, headers: h, agent: false, timeout: 15000 },
      (res) => {
        const chunks: Buffer[] = [];
        res.on("data", (c: Buffer) => chunks.push(c));
        res.on("end", () => {
          const text = Buffer.concat(chunks).toString("utf8");
          let json: unknown = undefined;
          try {
            json = text ? JSON.parse(text) : undefined;
          } catch {
            json = undefined;
          }
          resolve({ status: res.statusCode ?? 0, reason: res.statusMessage ?? "", headers: res.headers, text, json });
        });
        res.on("error", reject);
      },
    );
    req.on("timeout", () => req.destroy(new Error("request timed out")));
    req.on("error", reject);
    req.end(payload);
  });
}

export function gql(double: WeaviateDouble, query: string, extra: Record<string, unknown> = {}): Promise<Answer> {
  return call(double, "POST", "/v1/graphql", { query, ...extra });
}

/** Data of a GraphQL answer that must have succeeded. */
export function data(a: Answer): Record<string, any> {
  const body = a.json as { data?: Record<string, any>; errors?: unknown };
  if (a.status !== 200 || body?.errors || !body?.data) throw new Error(`GraphQL failed: ${a.status} ${a.text}`);
  return body.data;
}

/** The first error message of a GraphQL answer (status 200). */
export function gqlError(a: Answer): string {
  const body = a.json as { errors?: Array<{ message: string }> };
  if (a.status !== 200 || !body?.errors?.length) throw new Error(`expected a GraphQL error: ${a.status} ${a.text}`);
  return body.errors[0].message;
}

/** The class names of the default seed per profile, sorted (real servers list classes in any order). */
export const SEED_CLASS_NAMES = {
  "1.28": ["Article", "Author", "Draft", "Note", "Product", "Ticket"],
  "1.39": ["Article", "Author", "Draft", "Note", "Product", "Recipe", "Story", "Ticket"],
};

/** The class names of a GET /v1/schema answer, sorted. */
export function classNames(a: Answer): string[] {
  return (a.json as { classes: Array<{ class: string }> }).classes.map((c) => c.class).sort();
}

/** Ids of the default seed (the seed file keeps them stable). */
export const SEED = {
  robotsArticle: "021be312-e429-5a51-bd65-f513eecbb2c8",
  rocketsArticle: "0e71cd4e-b01a-55e2-aa65-2ae2c79e722c",
};
