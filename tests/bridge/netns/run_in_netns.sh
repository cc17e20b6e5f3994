#!/bin/sh
# Runs a command in a network namespace of its own whose loopback device also carries
# 203.0.113.10 and 203.0.113.11: hosts that look public to the bridge but live on this machine.
# Needs root, unshare (util-linux) and ip (iproute2); when the namespace cannot be made, this
# fails, so that the tests behind it never pass by not running.
set -eu
exec unshare --net -- sh -euc '
  ip link set lo up
  ip addr add 203.0.113.10/32 dev lo
  ip addr add 203.0.113.11/32 dev lo
  exec "$@"' run_in_netns "$@"
