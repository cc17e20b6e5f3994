// What a handler answers, and the error body shapes of Weaviate's API.

import { goJsonBody } from "../json/encode.js";

export interface Reply {
  status: number;
  reason?: string;
  headers?: Record<string, string>;
  body?: string | Buffer;
}

export const JSON_TYPE = "application/json";

export function jsonReply(status: number, value: unknown): Reply {
  return { status, headers: { "Content-Type": JSON_TYPE }, body: goJsonBody(value) };
}

/** No body and no Content-Type (404 of lookups, 204s, 200 of class deletion). */
export function emptyReply(status: number): Reply {
  return { status };
}

/** Weaviate's own error list: {"error":[{"message":...}]}. */
export function errorList(status: number, message: string): Reply {
  return jsonReply(status, { error: [{ message }] });
}

/** The API framework's error: {"code":...,"message":...}; codes of 600 and up are validation errors sent as 422. */
export function frameworkError(code: number, message: string): Reply {
  return jsonReply(code >= 600 ? 422 : code, { code, message });
}

export function parseBodyError(cause: string): Reply {
  return frameworkError(400, `parsing body body from "" failed, because ${cause}`);
}

export const requiredBody = (): Reply => frameworkError(602, "body in body is required");
