import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["test/**/*.test.ts"],
    environment: "node",
    // Each file starts its own doubles on free loopback ports; keep the load light on shared machines.
    maxWorkers: 2,
    testTimeout: 60000,
  },
});
