#!/usr/bin/env bash
# Export a whole class of 100,000 generated objects from the Objects tab in Chromium, as JSON Lines and
# as CSV: (a) Export pressed -> file handed over, against fetching the same pages with a plain fetch
# loop in the page; (b) the page's peak JavaScript heap during the export, against the file's size;
# (c) the longest task of the page meanwhile.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 900 node_modules/.bin/tsx bench/export/bench.ts "$@"
