import { existsSync } from "node:fs";
import { UNPACKED_DIR, ZIP_PATH } from "./paths";

export default function checkBuiltExtension(): void {
  for (const needed of [UNPACKED_DIR + "/manifest.json", ZIP_PATH]) {
    if (!existsSync(needed)) throw new Error(`The extension is not built: ${needed} is missing. Run "make extension" first.`);
  }
}
