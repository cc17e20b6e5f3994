#!/usr/bin/env bash
# Pretty printing of JSON for editors and result blocks (logic/prettyJson.ts), in Node's V8 (the engine of
# the Chromium build):
#  (a) one object nested 20,000 levels deep (~120 KB compact)  vs  a flat object of the same compact size;
#  (b) a nesting of 4,000 levels (the deepest JSON.stringify still writes here)  vs  JSON.stringify(v, null, 2)
#      of the same value, whose indentation grows with the square of the depth.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec timeout 300 node_modules/.bin/tsx bench/json/bench.ts "$@"
