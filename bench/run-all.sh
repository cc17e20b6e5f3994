#!/usr/bin/env bash
# Runs every benchmark (bench/<area>/run.sh and the area's other run-<case>.sh), each printing its
# ratios against its named baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
for script in bench/*/run.sh bench/*/run-*.sh; do
  echo "== $script"
  bash "$script" || status=1
done
exit $status
