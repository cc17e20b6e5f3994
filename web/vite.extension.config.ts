// The page for the browser extension: the same build with relative asset paths, so that it loads from
// the extension's own origin (chrome-extension://<id>/index.html) without the desktop's path prefix.
import { defineConfig, mergeConfig, type Plugin } from "vite";
import { fileURLToPath } from "node:url";
import page from "./vite.config";

const DESKTOP_PREFIX = "/korvane-ui/";

// index.html names its icon under the desktop prefix, which Vite leaves as written. A popup takes the
// size of its content, and the page fills the viewport: without a least size the popup would shrink to
// a sliver (browsers cap popups at 800x600). The default extension policy admits inline styles, not scripts.
function extensionPage(): Plugin {
  return {
    name: "korvane-extension-page",
    transformIndexHtml: (html) => ({
      html: html.replaceAll(`"${DESKTOP_PREFIX}`, '"./'),
      tags: [{ tag: "style", children: "html{min-width:780px;min-height:580px}", injectTo: "head" }],
    }),
  };
}

export default mergeConfig(
  page,
  defineConfig({
    base: "./",
    plugins: [extensionPage()],
    build: { outDir: fileURLToPath(new URL("../build/extension", import.meta.url)) },
  }),
);
