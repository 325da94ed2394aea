#!/bin/bash
# Runs the connection chooser's network checks in two network namespaces of
# their own, joined by a veth pair: the client side, and a device side with
# simulated devices answering discovery on three addresses (one with our
# maker's name, one whose name has an empty second part, one with a ';' in
# its name). The first address also answers ping; a fourth on the same link
# is held by nobody. Nothing is sent from the calling namespace.
# Usage: run_portchoose_netns.sh <test program> <simulated device program>
# Exit 77 (skipped) when the namespaces cannot be made.
set -u
. "$(dirname "$0")/netns_pair.sh"
CLI=""
DEV=""
TEST_BIN=$1
SIM_BIN=$2
TAG="kzc$$"
SUBNET=10.213.81
WORK=$(mktemp -d)
SIM_PIDS=()

cleanup() {
    for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    netns_pair_down
    rm -rf "$WORK"
}
trap cleanup EXIT

netns_pair_up "$TAG" "$SUBNET" 3 4
rc=$?
[ "$rc" = 0 ] || exit "$rc"

start_sim() { # address name
    ip netns exec "$DEV" "$SIM_BIN" --listen "$1:9100" --no-stdin \
        --events "$WORK/sim-$1.events" --discovery-name "$2" &
    SIM_PIDS+=($!)
}
start_sim "$SUBNET.2" "NORVALE.RLU-PV8.a1b2c3"
start_sim "$SUBNET.3" "Acme."
start_sim "$SUBNET.4" "NORVALE.RLU;evil.000000"
n=0
for _ in $(seq 50); do
    n=$(cat "$WORK"/sim-*.events 2>/dev/null | grep -c discovery-ready)
    [ "$n" = 3 ] && break
    sleep 0.1
done
[ "$n" = 3 ] || { echo "simulated devices did not start"; exit 1; }

KOZU_PORTCHOOSE_NETNS=1 KOZU_PORTCHOOSE_DEVICE="$SUBNET.2" KOZU_PORTCHOOSE_SILENT="$SUBNET.9" \
    QT_QPA_PLATFORM=offscreen ip netns exec "$CLI" "$TEST_BIN" || exit 1
echo "connection chooser over the veth pair: ok"
