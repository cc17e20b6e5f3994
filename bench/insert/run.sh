#!/usr/bin/env bash
# Insert 100,000 generated objects (10 properties) in Chromium, in batches of 100, into the double:
#  (a) the page's chunked Insert, against the same batches posted by a plain loop of fetch in the page;
#  (b) the longest task of the page during the Insert (from a trace), when it began and what it was spent on.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 900 node_modules/.bin/tsx bench/insert/bench.ts "$@"
