#!/usr/bin/env bash
# Browse page by page in Chromium, with the double generating 100,000 objects in one class:
#  (a) Next -> the page shown, against one plain fetch of the same REST page from the page itself;
#  (b) the page's JavaScript heap after 50 pages, against after the first.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 600 node_modules/.bin/tsx bench/pages/bench.ts "$@"
