import { defineConfig, type Plugin } from "vite";
import { fileURLToPath } from "node:url";
import { STARTUP_SCRIPT_BUDGET, measurePageScript } from "./startupScript";

const webRoot = fileURLToPath(new URL(".", import.meta.url));

// Fails the build when the start-up script outgrows its budget: new code belongs in a tab's chunk.
function startupScriptBudget(): Plugin {
  return {
    name: "korvane-startup-script-budget",
    apply: "build",
    writeBundle(options) {
      const { startupFiles, startupBytes } = measurePageScript(options.dir!);
      if (startupBytes > STARTUP_SCRIPT_BUDGET) {
        this.error(
          `start-up script is ${startupBytes} bytes (${startupFiles.join(", ")}), over its budget of ${STARTUP_SCRIPT_BUDGET}`,
        );
      }
    },
  };
}

// The page addresses every file of its own under /korvane-ui/; the desktop host maps that prefix to the root.
export default defineConfig({
  root: webRoot,
  base: "/korvane-ui/",
  publicDir: "public",
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  plugins: [startupScriptBudget()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2020",
    modulePreload: false,
  },
});
