// Transport: how the page reaches the database and tells the setting it runs in.
export { workbenchFetch, type WorkbenchFetch } from "./workbenchFetch";
export { isDesktopHost, loadHostInvoke, type HostInvoke } from "./hostInvoke";
export { isBrowserExtension, openInFullPage } from "./extension";
export { needsNativeBridge, toHeaderRecord, toBodyString, bridgeRoute } from "./nativeBridge";
