import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  // Keep the cache with the project's other dependencies, not in a web/node_modules of its own.
  cacheDir: fileURLToPath(new URL("../node_modules/.vite/web", import.meta.url)),
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  test: { include: ["src/**/*.test.{ts,tsx}"], environment: "node" },
});
