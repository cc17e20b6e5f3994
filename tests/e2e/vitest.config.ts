import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// The page in headless Chromium against the Weaviate double. `make` builds web/dist first; the
// global setup only checks that it is there. Files run one at a time: the machine is shared.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  cacheDir: fileURLToPath(new URL("../../node_modules/.vite/e2e", import.meta.url)),
  test: {
    include: ["**/*.test.ts"],
    environment: "node",
    globalSetup: ["./support/globalSetup.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    teardownTimeout: 20_000,
  },
});
