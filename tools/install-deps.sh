#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing, and does
# nothing slow when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libbrotli-dev libgtest-dev
  ca-certificates openssl
  xvfb xauth xdotool dbus-daemon chromium tinyproxy librsvg2-bin imagemagick
  dpkg-dev file iproute2 python3
)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "installing Debian packages: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's build tools need Node.js 20.19 or later; Debian 12's own nodejs is 18.
need_node="20.19.0"
if ! command -v node >/dev/null; then
  echo "error: Node.js $need_node or later is required (node not found on PATH)" >&2
  exit 1
fi
have_node=$(node -p 'process.versions.node')
if [[ "$(printf '%s\n%s\n' "$need_node" "$have_node" | sort -V | head -1)" != "$need_node" ]]; then
  echo "error: Node.js $need_node or later is required, found $have_node" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
  touch node_modules/.package-lock.json
fi
