#!/bin/bash
# Runs the broadcast discovery tests in two network namespaces of their own,
# joined by a veth pair: the client side and a device side with simulated
# devices on two addresses. Nothing is sent from the calling namespace.
# Usage: run_udpdiscovery_netns.sh <test program> <simulated device program>
# Exit 77 (skipped) when the namespaces cannot be made.
set -u
. "$(dirname "$0")/netns_pair.sh"
CLI=""
DEV=""
TEST_BIN=$1
SIM_BIN=$2
TAG="kzd$$"
SUBNET=10.213.77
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

export KOZU_DISCOVERY_NETNS=1
export KOZU_DISCOVERY_BROADCAST="$SUBNET.255"
export KOZU_DISCOVERY_DEV1="$SUBNET.2"
export KOZU_DISCOVERY_DEV2="$SUBNET.3"
export QT_QPA_PLATFORM=offscreen

# Phase 1: nobody answers.
KOZU_DISCOVERY_PHASE=silent ip netns exec "$CLI" "$TEST_BIN" || exit 1

start_sim() { # address name
    ip netns exec "$DEV" "$SIM_BIN" --listen "$1:9100" --no-stdin \
        --events "$WORK/sim-$1.events" --discovery-name "$2" &
    SIM_PIDS+=($!)
}
start_sim "$SUBNET.2" "NORVALE.RLU-PV8.a1b2c3"
start_sim "$SUBNET.3" "gj.X2.d4e5f6"
start_sim "$SUBNET.4" "NORVALE.RLU;evil.000000"
for _ in $(seq 50); do
    n=$(cat "$WORK"/sim-*.events 2>/dev/null | grep -c discovery-ready)
    [ "$n" = 3 ] && break
    sleep 0.1
done
[ "$n" = 3 ] || { echo "simulated devices did not start"; exit 1; }

# Phase 2: three devices answer, one of them with a name that must be dropped.
KOZU_DISCOVERY_PHASE=devices ip netns exec "$CLI" "$TEST_BIN" || exit 1

# Each device heard every request on both destinations: limited and subnet
# broadcast, first search 3 requests, list search 1.
for a in 2 3 4; do
    got=$(grep -c '"event":"discovery"' "$WORK/sim-$SUBNET.$a.events")
    if [ "$got" != 8 ]; then
        echo "device $SUBNET.$a heard $got requests, expected 8"
        exit 1
    fi
done
echo "discovery over the veth pair: ok"
