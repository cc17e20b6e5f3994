// Fails early, with a message that says what to do, when the program or the display is missing.
import { accessSync, constants } from "node:fs";
import { automationBinary, webDist } from "./paths";

export default function setup(): void {
  try {
    accessSync(automationBinary, constants.X_OK);
  } catch {
    throw new Error(`${automationBinary} is missing: build it first (make build)`);
  }
  try {
    accessSync(`${webDist}/index.html`, constants.R_OK);
  } catch {
    throw new Error(`${webDist}/index.html is missing: build the page first (make build)`);
  }
  if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
    throw new Error("no display: run the desktop tests under xvfb-run (make test-desktop)");
  }
}
