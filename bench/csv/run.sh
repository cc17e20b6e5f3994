#!/usr/bin/env bash
# CSV import:
#  (a) parseCsv on a generated 20 MB CSV against Papa Parse building the same row objects, same Node process;
#  (b) 100,000 rows x 10 columns imported in Chromium, file chosen -> editor filled and painted, against
#      reading the same file as text alone; the longest task of the page meanwhile, and from a trace of
#      one more import what it was spent on; then one character typed into that text, against the same
#      typed into the few lines of the template.
set -euo pipefail
cd "$(dirname "$0")/../.."
timeout 900 node --expose-gc --import tsx bench/csv/node.ts
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 1800 node_modules/.bin/tsx bench/csv/browser.ts "$@"
