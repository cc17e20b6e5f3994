#!/usr/bin/env bash
# A filtered export (50,000 of 100,000 generated objects) from the Objects tab in Chromium on a server
# without GraphQL and REST Search, each page a Search call of the gRPC API's JSON form, as JSON Lines,
# as CSV and as JSON Lines with vectors: (a) Export pressed -> file handed over, against the same calls
# made by a plain fetch loop in the page; (b) the peak JavaScript heap against the file's size; (c) the
# longest task of the page meanwhile.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 900 node_modules/.bin/tsx bench/export/graphqlOff.ts "$@"
