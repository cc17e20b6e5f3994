import { describe, expect, it } from "vitest";
import { connectionPill, unreachableAfter, type PillInput } from "./connectionPill";

const IDLE: PillInput = { connecting: false, connectionError: "", connected: false, unreachable: false };

describe("connectionPill", () => {
  it.each([
    ["the start", IDLE, "Idle", ""],
    ["a first attempt", { ...IDLE, connecting: true }, "Connecting…", "connecting"],
    ["an attempt while connected", { ...IDLE, connecting: true, connected: true }, "Connecting…", "connecting"],
    ["an attempt after a failed one", { ...IDLE, connecting: true, connectionError: "Weaviate returned 500 " }, "Connecting…", "connecting"],
    ["a connection", { ...IDLE, connected: true }, "Connected", "online"],
    ["a connection whose last request got no answer", { ...IDLE, connected: true, unreachable: true }, "Unreachable", "offline"],
    ["a failed connect", { ...IDLE, connectionError: "Failed to fetch" }, "Offline", "offline"],
  ])("%s", (_, input, text, className) => {
    expect(connectionPill(input)).toStrictEqual({ text, className });
  });
});

describe("unreachableAfter", () => {
  it.each([
    [false, "no-answer", true],
    [true, "no-answer", true],
    [true, "answered", false],
    [false, "answered", false],
    [true, "cancelled", true],
    [false, "cancelled", false],
  ] as const)("unreachable %s, then %s: %s", (before, outcome, after) => {
    expect(unreachableAfter(before, outcome)).toBe(after);
  });
});
