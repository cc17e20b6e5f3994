import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const REPO_ROOT = fileURLToPath(new URL("../../../", import.meta.url));
export const UNPACKED_DIR = REPO_ROOT + "build/extension";
export const VERSION = (JSON.parse(readFileSync(REPO_ROOT + "package.json", "utf8")) as { version: string }).version;
export const ZIP_PATH = `${REPO_ROOT}build/korvane-db-extension-${VERSION}.zip`;
export const TEST_CA_DIR = REPO_ROOT + "build/test-ca";
