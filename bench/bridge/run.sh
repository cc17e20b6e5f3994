#!/usr/bin/env bash
# Bridge benchmarks, each printed as a ratio against its baseline measured in the same run:
#  (a) native_http_fetch round trip  vs  libcurl directly, over local HTTP   (target <= 1.1)
#  (b) 100 calls together, each answered after 200 ms  vs  one call           (target <= 2)
#  (c) a 50 MB body, page call to reply envelope: time and peak memory  vs  libcurl writing to a
#      buffer (targets <= 1.5 and <= 1.2)
# Uses the build in $BUILD_DIR (default: build/, as made by `make build`).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${BUILD_DIR:-build}"
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake --preset default >/dev/null
  build_dir=build
fi
cmake --build "$build_dir" --target korvane_bridge_bench >/dev/null
"$build_dir/bin/korvane_bridge_bench"
