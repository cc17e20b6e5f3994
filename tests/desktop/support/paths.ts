// Where the desktop tests find the program and the page's build folder. The defaults are the
// `default` preset's outputs; KORVANE_DESKTOP_BIN / KORVANE_WEB_DIST point elsewhere (another
// build folder) and are read by the tests only, never by the program.
import { fileURLToPath } from "node:url";
import path from "node:path";

export const repoRoot = fileURLToPath(new URL("../../..", import.meta.url));

export const automationBinary =
  process.env.KORVANE_DESKTOP_BIN ?? path.join(repoRoot, "build/bin/korvane-ui-automation");

export const webDist = process.env.KORVANE_WEB_DIST ?? path.join(repoRoot, "web/dist");
