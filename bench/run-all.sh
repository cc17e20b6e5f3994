#!/usr/bin/env bash
# Runs every benchmark (bench/<area>/run.sh), each printing its ratios against its named baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
for script in bench/*/run.sh; do
  echo "== ${script%/run.sh}"
  bash "$script" || status=1
done
exit $status
