import { describe, expect, it } from "vitest";
import { blockedHostMessage, explainFailedRequest, hostPattern, type HostPermissions } from "./extensionAccess";

// Permissions granted for the given patterns; records what the page asks the browser for.
function fakePermissions(granted: string[], answer: Promise<boolean> = Promise.resolve(false)) {
  const asked: string[][] = [];
  const permissions: HostPermissions = {
    contains: async ({ origins }) => origins.every((origin) => granted.includes(origin)),
    request: ({ origins }) => {
      asked.push(origins);
      return answer;
    },
  };
  return { permissions, asked };
}

const networkFailure = () => new TypeError("Failed to fetch");

describe("hostPattern", () => {
  it.each([
    ["http://weaviate.example.org:8080/v1/schema", "http://weaviate.example.org/*"],
    ["https://DB.Example.org/v1/meta", "https://db.example.org/*"],
    ["http://[::1]:8083/v1/schema", "http://[::1]/*"],
    ["http://192.168.1.20:8080", "http://192.168.1.20/*"],
    ["ftp://example.org/", undefined],
    ["not a url", undefined],
  ])("%s → %s", (url, pattern) => {
    expect(hostPattern(url)).toBe(pattern);
  });
});

describe("explainFailedRequest", () => {
  it("turns a network failure towards a host without permission into the site-access message and asks for the host", async () => {
    const { permissions, asked } = fakePermissions(["http://localhost/*"]);
    const explained = await explainFailedRequest("http://weaviate.example.org:8080/v1/schema", networkFailure(), permissions);
    expect(explained).toBeInstanceOf(Error);
    expect((explained as Error).message).toBe(
      "The extension may not reach weaviate.example.org yet. Allow it when the browser asks, or add it under the extension's site access.",
    );
    expect(asked).toEqual([["http://weaviate.example.org/*"]]);
  });

  it("does not wait for the browser's question to be answered, and a refusal to ask changes nothing", async () => {
    for (const answer of [new Promise<boolean>(() => undefined), Promise.reject(new Error("This function must be called during a user gesture"))]) {
      const { permissions } = fakePermissions([], answer);
      const explained = await explainFailedRequest("https://db.example.org/v1/schema", networkFailure(), permissions);
      expect((explained as Error).message).toBe(blockedHostMessage("db.example.org"));
    }
  });

  const kept: [string, string, unknown, HostPermissions | undefined][] = [
    ["a host the extension may reach", "http://localhost:8083/v1/schema", networkFailure(), fakePermissions(["http://localhost/*"]).permissions],
    ["an aborted request", "http://weaviate.example.org/v1/schema", new DOMException("aborted", "AbortError"), fakePermissions([]).permissions],
    ["a failure that is no network failure", "http://weaviate.example.org/v1/schema", new Error("Weaviate returned 500"), fakePermissions([]).permissions],
    ["a page without the permissions API", "http://weaviate.example.org/v1/schema", networkFailure(), undefined],
    ["a permissions API that cannot tell", "http://weaviate.example.org/v1/schema", networkFailure(), { contains: () => Promise.reject(new Error("gone")), request: () => Promise.resolve(false) }],
  ];
  it.each(kept)("keeps the failure as it is for %s", async (_, url, failure, permissions) => {
    expect(await explainFailedRequest(url, failure, permissions)).toBe(failure);
  });
});
