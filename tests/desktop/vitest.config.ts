import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// The real desktop program (build/bin/korvane-ui-automation) driven through WebKitWebDriver.
// Needs a display: `make test-desktop` runs it under xvfb-run. Files run one at a time: each
// starts its own program, and the machine is shared.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  cacheDir: fileURLToPath(new URL("../../node_modules/.vite/desktop", import.meta.url)),
  test: {
    include: ["**/*.test.ts"],
    environment: "node",
    globalSetup: ["./support/globalSetup.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 90_000,
    teardownTimeout: 20_000,
  },
});
