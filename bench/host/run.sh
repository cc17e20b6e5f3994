#!/usr/bin/env bash
# Host benchmarks, each a ratio against a baseline measured in the same run:
#  (a) serving each page file through resolve_asset vs copying the same bytes uncompressed;
#  (b) cold start to the page's first render vs a minimal WebKitGTK window (target <= 1.3);
#  (c) the page's JavaScript (uncompressed) vs 218,894 bytes of an earlier release: the start-up script
#      (target <= 0.3) and, apart, all chunks with the tabs' code;
#  (d) PSS of the host and its web engine processes once rendered vs the same minimal window
#      (target <= 1.2 and <= 150 MiB).
# Uses the `default` preset's build folder (BUILD_DIR to override); needs a display, or runs
# itself under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
dist=${KORVANE_WEB_DIST:-web/dist}

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

cmake --build "$build" --target korvane-ui-probe korvane-bench-floor korvane-bench-assets >/dev/null

echo "-- (a) asset serving"
"$build/bin/korvane-bench-assets"

echo "-- (c) page JavaScript"
node_modules/.bin/tsx bench/host/page_script.ts "$dist"

echo "-- (b) start-up and (d) memory"
node_modules/.bin/tsx bench/host/startup.ts "$build/bin/korvane-ui-probe" "$build/bin/korvane-bench-floor" "${RUNS:-7}"
