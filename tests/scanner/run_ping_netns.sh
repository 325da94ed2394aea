#!/bin/bash
# Runs the ping check tests in two network namespaces of their own, joined by
# a veth pair: the client side, and a device side whose one address answers
# ping; a second address on the same link is held by nobody. Nothing is sent
# from the calling namespace.
# Usage: run_ping_netns.sh <test program>
# Exit 77 (skipped) when the namespaces cannot be made.
set -u
. "$(dirname "$0")/netns_pair.sh"
CLI=""
DEV=""
TEST_BIN=$1
TAG="kzp$$"
SUBNET=10.213.79

cleanup() {
    netns_pair_down
}
trap cleanup EXIT

netns_pair_up "$TAG" "$SUBNET"
rc=$?
[ "$rc" = 0 ] || exit "$rc"

KOZU_PING_NETNS=1 KOZU_PING_ANSWERING="$SUBNET.2" KOZU_PING_SILENT="$SUBNET.3" \
    QT_QPA_PLATFORM=offscreen ip netns exec "$CLI" "$TEST_BIN" || exit 1
echo "ping over the veth pair: ok"
