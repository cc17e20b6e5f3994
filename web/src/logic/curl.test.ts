/// <reference types="node" />
// The quoting is checked against a real POSIX shell (/bin/sh), which reads the words back.
import { execFile, execFileSync } from "node:child_process";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { describe, expect, it } from "vitest";
import { curlAuthHeaders, curlCommand, shellQuote } from "./curl";
import { buildAuthHeaders } from "./auth";

// What a POSIX shell makes of a word: the word printed back, one argument per line-free record.
function shellWords(command: string, env: Record<string, string> = {}): string[] {
  const printed = execFileSync("/bin/sh", ["-c", "printf '%s\\0' " + command.replace(/^curl /, "")], {
    env: { PATH: process.env.PATH ?? "", ...env },
    encoding: "utf8",
  });
  return printed.split("\0").slice(0, -1);
}

const TRICKY = [
  "plain",
  "it's",
  "'''",
  'say "hi"',
  "two\nlines\n",
  "$HOME and ${PATH}",
  "`id` and $(id)",
  "back\\slash",
  "",
  "!history",
];

describe("shellQuote", () => {
  it.each(TRICKY.map((text) => [text]))("%j comes back from the shell unchanged", (text) => {
    expect(shellWords(shellQuote(text))).toStrictEqual([text]);
  });

  it("quotes a single quote by closing, escaping and reopening", () => {
    expect(shellQuote("it's")).toBe("'it'\\''s'");
  });
});

describe("curlCommand", () => {
  const body = JSON.stringify({ query: "{ Get { A(where: \"it's $x `y`\") } }\n" });

  it.each([
    [{ method: "GET", url: "http://h/v1/meta", headers: {} }, "curl --globoff 'http://h/v1/meta'"],
    [{ method: "HEAD", url: "http://h/v1/x", headers: {} }, "curl --globoff --head 'http://h/v1/x'"],
    [{ method: "DELETE", url: "http://h/v1/objects?class=A&x=1", headers: {} }, "curl --globoff -X DELETE 'http://h/v1/objects?class=A&x=1'"],
    [
      { method: "POST", url: "http://h/v1/graphql", headers: { "Content-Type": "application/json" }, body: '{"a":"it\'s"}' },
      "curl --globoff -X POST 'http://h/v1/graphql' -H 'Content-Type: application/json' --data-raw '{\"a\":\"it'\\''s\"}'",
    ],
  ])("%j is %s", (request, command) => {
    expect(curlCommand(request)).toBe(command);
  });

  it("passes the body through the shell byte for byte: quotes, newlines, $ and backticks", () => {
    const command = curlCommand({ method: "POST", url: "http://h/v1/graphql", headers: {}, body });
    expect(shellWords(command)).toStrictEqual(["--globoff", "-X", "POST", "http://h/v1/graphql", "--data-raw", body]);
  });

  it("makes real curl send one request for a class whose name holds brackets and braces", async () => {
    const targets: string[] = [];
    const server = createServer((request, response) => {
      targets.push(request.url ?? "");
      response.end("{}");
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const { port } = server.address() as AddressInfo;
      const url = `http://127.0.0.1:${port}/v1/objects?class=Article[1-5]{a,b}`;
      const command = curlCommand({ method: "GET", url, headers: {} });
      await new Promise<void>((resolve, reject) =>
        execFile("/bin/sh", ["-c", command + " --silent --max-time 10"], (error) => (error ? reject(error) : resolve())),
      );
      expect(targets).toStrictEqual(["/v1/objects?class=Article[1-5]{a,b}"]);
    } finally {
      server.close();
    }
  });

  it("writes the key as $WEAVIATE_API_KEY, which the shell expands, and never the key", () => {
    const headers = curlAuthHeaders(buildAuthHeaders(" secret-key "));
    const command = curlCommand({ method: "GET", url: "https://c.weaviate.cloud/v1/meta", headers });
    expect(command).not.toContain("secret-key");
    expect(command).toContain("$WEAVIATE_API_KEY");
    expect(shellWords(command, { WEAVIATE_API_KEY: "from-env" })).toStrictEqual([
      "--globoff",
      "https://c.weaviate.cloud/v1/meta",
      "-H",
      "Authorization: Bearer from-env",
      "-H",
      "X-Weaviate-Api-Key: from-env",
    ]);
  });

  it.each(["", "   "])("sends no key headers for a connection with key %j", (key) => {
    expect(curlAuthHeaders(buildAuthHeaders(key))).toStrictEqual({});
  });
});
