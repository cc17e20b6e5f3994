#!/usr/bin/env bash
# Schema explorer in Chromium with 1,000 classes of 20 properties:
#  (a) schema response -> Overview painted, against the same markup parsed and laid out as static HTML;
#  (b) one keystroke in the class search -> rail repainted, against (a).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 600 node_modules/.bin/tsx bench/schema/bench.ts "$@"
