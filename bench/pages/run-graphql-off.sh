#!/usr/bin/env bash
# Browse with a filter page by page in Chromium on a server without GraphQL and REST Search (the double
# generating 100,000 objects in one class): Next -> the page shown, each page a Search call of the gRPC
# API's JSON form, against the same call made by a plain fetch from the page itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ ! -f web/dist/index.html ]]; then
  echo "web/dist is missing: run 'npm run build:web' first" >&2
  exit 1
fi
exec timeout 600 node_modules/.bin/tsx bench/pages/graphqlOff.ts "$@"
