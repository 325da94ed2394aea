#!/bin/bash
# Runs the ping check tests in two network namespaces of their own, joined by
# a veth pair: the client side, and a device side whose one address answers
# ping; a second address on the same link is held by nobody. Nothing is sent
# from the calling namespace.
# Usage: run_ping_netns.sh <test program>
# Exit 77 (skipped) when the namespaces cannot be made.
set -u
TEST_BIN=$1
TAG="kzp$$"
CLI="${TAG}c"
DEV="${TAG}d"
SUBNET=10.213.79

cleanup() {
    ip netns del "$CLI" 2>/dev/null
    ip netns del "$DEV" 2>/dev/null
}
trap cleanup EXIT

if ! ip netns add "$CLI" 2>/dev/null || ! ip netns add "$DEV" 2>/dev/null; then
    echo "cannot make network namespaces (needs root): skipped"
    exit 77
fi
set -e
ip -n "$CLI" link add veth0 type veth peer name veth1 netns "$DEV"
ip -n "$CLI" link set lo up
ip -n "$DEV" link set lo up
ip -n "$CLI" addr add "$SUBNET.1/24" dev veth0
ip -n "$DEV" addr add "$SUBNET.2/24" dev veth1
ip -n "$CLI" link set veth0 up
ip -n "$DEV" link set veth1 up
# The list's own search broadcasts; the limited broadcast needs a route.
ip -n "$CLI" route add default dev veth0
set +e

KOZU_PING_NETNS=1 KOZU_PING_ANSWERING="$SUBNET.2" KOZU_PING_SILENT="$SUBNET.3" \
    QT_QPA_PLATFORM=offscreen ip netns exec "$CLI" "$TEST_BIN" || exit 1
echo "ping over the veth pair: ok"
