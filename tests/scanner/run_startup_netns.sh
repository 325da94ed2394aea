#!/bin/bash
# Starts the real client in a network namespace of its own, joined by a veth
# pair to a namespace with one simulated device, and checks that the first
# search finds the device by broadcast: the Windows build (AUTOFIND, one
# device) opens its main window on it, the Linux build offers it in the
# device list. Nothing is sent from the calling namespace.
# Usage: run_startup_netns.sh <client program> <simulated device program> <windows|linux>
# Exit 77 (skipped) when the namespaces cannot be made.
set -u
. "$(dirname "$0")/netns_pair.sh"
CLI=""
DEV=""
CLIENT=$1
SIM_BIN=$2
FLAVOUR=$3
TAG="kzs$$"
SUBNET=10.213.78
WORK=$(mktemp -d)
PIDS=()
# How long the client gets for its search (5 or 6 s) and the list or window.
SEARCH_WAIT_S=15

cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    netns_pair_down
    rm -rf "$WORK"
}
trap cleanup EXIT

netns_pair_up "$TAG" "$SUBNET"
rc=$?
[ "$rc" = 0 ] || exit "$rc"

# The client reads its ini next to itself: give it a folder of its own.
PROGRAM="$WORK/program"
mkdir -p "$PROGRAM"
cp "$CLIENT" "$(dirname "$CLIENT")"/*.ini "$(dirname "$CLIENT")"/*.qm "$PROGRAM/"
sed -i 's/^deviceType=.*/deviceType=AUTOFIND/; s/^LogManage=.*/LogManage=No/' \
    "$PROGRAM/kozuScanConfig.ini"

ip netns exec "$DEV" "$SIM_BIN" --listen "$SUBNET.2:9100" --no-stdin \
    --events "$WORK/sim.events" --discovery-name "NORVALE.RLU-PV8.a1b2c3" &
PIDS+=($!)
# The client searches once at start: the device answers the search first.
for _ in $(seq $((SEARCH_WAIT_S * 10))); do
    grep -q '"discovery-ready"' "$WORK/sim.events" 2>/dev/null && break
    sleep 0.1
done
if ! grep -q '"discovery-ready"' "$WORK/sim.events" 2>/dev/null; then
    echo "the simulated device did not get ready to answer the search"
    exit 1
fi

cd "$WORK" || exit 1
# A temp folder of its own keeps the single-instance socket away from any
# other client on this machine.
mkdir -p "$WORK/tmp"
HOME="$WORK" TMPDIR="$WORK/tmp" QT_QPA_PLATFORM=offscreen KOZU_TERMINAL_LOG=info ip netns exec "$CLI" \
    "$PROGRAM/$(basename "$CLIENT")" >"$WORK/client.out" 2>&1 &
PIDS+=($!)
CLIENT_PID=$!
if [ "$FLAVOUR" = windows ]; then
    WANT="dstDeviceInfo: net;NORVALE.RLU-PV8.a1b2c3;$SUBNET.2"
else
    WANT="show choose device"
fi
for _ in $(seq $((SEARCH_WAIT_S * 10))); do
    grep -qF "$WANT" "$WORK/client.out" && break
    sleep 0.1
done
if ! grep -qF "$WANT" "$WORK/client.out"; then
    echo "client did not reach: $WANT"
    tail -n 30 "$WORK/client.out"
    exit 1
fi
if ! kill -0 "$CLIENT_PID" 2>/dev/null; then
    echo "client ended instead of showing its window"
    exit 1
fi
# With logging off the client wrote no log file of its own.
if [ -e "$PROGRAM/logs/kozuScanner.log" ] || [ -e "$WORK/logs/kozuScanner.log" ]; then
    echo "a log file was written with logging off"
    exit 1
fi
echo "client found the device by broadcast: ok"
