import { mergeConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import chromiumTier from "../e2e/vitest.config";

// The extension in headless Chromium, with the Chromium tier's settings (one file at a time, its time
// limits). Its own root makes "./support/globalSetup.ts" this folder's check that `make extension` ran.
export default mergeConfig(chromiumTier, {
  root: fileURLToPath(new URL(".", import.meta.url)),
  cacheDir: fileURLToPath(new URL("../../node_modules/.vite/extension", import.meta.url)),
});
