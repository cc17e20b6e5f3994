import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

const webRoot = fileURLToPath(new URL(".", import.meta.url));

// The page addresses every file of its own under /korvane-ui/; the desktop host maps that prefix to the root.
export default defineConfig({
  root: webRoot,
  base: "/korvane-ui/",
  publicDir: "public",
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2020",
    modulePreload: false,
  },
});
