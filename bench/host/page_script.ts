// (c) The page's JavaScript against 218,894 bytes of an earlier release: the start-up script (what the
// idle window and the Overview need; target <= 0.3) and all chunks together (the tabs' code included).
import { measurePageScript } from "../../web/startupScript";

const EARLIER_RELEASE = 218_894;
const dist = process.argv[2] ?? "web/dist";
const { startupBytes, totalBytes } = measurePageScript(dist);
const ratio = (bytes: number) => (bytes / EARLIER_RELEASE).toFixed(2);
console.log(`(c) start-up script: ${startupBytes} bytes vs ${EARLIER_RELEASE} bytes, ratio ${ratio(startupBytes)} (target <= 0.3)`);
console.log(`(c) all page JavaScript: ${totalBytes} bytes vs ${EARLIER_RELEASE} bytes, ratio ${ratio(totalBytes)}`);
