// A page hosting the workbench may set window.__KORVANE_LOGO_URI__ to show its own logo.
export const DEFAULT_LOGO = "korvane-db-logo.svg";

export function logoSource(host: { __KORVANE_LOGO_URI__?: unknown } | undefined): string {
  const custom = host?.__KORVANE_LOGO_URI__;
  return typeof custom === "string" && custom !== "" ? custom : DEFAULT_LOGO;
}
