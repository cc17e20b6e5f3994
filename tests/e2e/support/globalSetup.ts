import { existsSync } from "node:fs";
import { join } from "node:path";
import { WEB_DIST } from "./paths";

export default function checkBuiltPage(): void {
  if (!existsSync(join(WEB_DIST, "index.html"))) {
    throw new Error(`The page is not built: ${WEB_DIST}index.html is missing. Run "npm run build:web" (or make build) first.`);
  }
}
