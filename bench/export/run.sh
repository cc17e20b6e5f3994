#!/usr/bin/env bash
# Export a whole class from the Objects tab, as JSON Lines and as CSV:
# - in Chromium, 100,000 generated objects: (a) Export pressed -> file handed over, against fetching the
#   same pages with a plain fetch loop in the page; (b) the page's peak JavaScript heap during the
#   export, against the file's size; (c) the longest task of the page meanwhile;
# - in the desktop window, 1,000,000 generated objects of 10 properties (EXPORT_OBJECTS to change it):
#   (a) Export pressed -> file complete, against the plain fetch loop, each the quickest of runs that
#   take turns (EXPORT_ROUNDS, 2 by default); (b) the peak growth of the resident memory of the program
#   and its web process.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
timeout 900 node_modules/.bin/tsx bench/export/bench.ts "$@"
timeout 3600 xvfb-run -a -s "-screen 0 1600x1000x24" node_modules/.bin/tsx bench/export/desktop.ts
