#!/bin/bash
# The demo's push reports (scripts/lib/devicepush.sh) against the real
# simulated device, inside a network namespace of its own: a push before any
# heartbeat is refused with the device's reason, a push to an announced port
# where nothing listens fails with the reason, and neither counts as a page;
# then a push to a peer that takes it is reported as pushed and carries the
# first page's name.
# Usage: run_device_push.sh <simulated device program>
# Exit 77 (skipped) when the namespace or python3 is missing.
set -u
SIM=$1
HERE=$(cd "$(dirname "$0")" && pwd)
# How long the device or the peer may take to come up.
START_WAIT_S=30
POLL_S=0.1
# shellcheck source=scripts/lib/devicepush.sh
. "$HERE/../../scripts/lib/devicepush.sh"

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
    command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 77; }
    unshare -n true 2>/dev/null || { echo "cannot make a network namespace: skipped"; exit 77; }
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$0" "$@"
fi
ip link set lo up

WORK=$(mktemp -d)
PIDS=()
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    local p
    exec 3>&- 2>/dev/null
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
FAILED=0
fail() {
    echo "FAIL: $*"
    FAILED=1
}

# wait_for <seconds> <command> [arguments]: true once the command succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep "$POLL_S"
    done
}

mkfifo "$WORK/in"
exec 3<>"$WORK/in"
"$SIM" --listen 127.0.0.1:16002 --heart-port 15998 --events "$WORK/events" <"$WORK/in" &
PIDS+=($!)
wait_for "$START_WAIT_S" grep -qs '"event":"listening"' "$WORK/events" ||
    { echo "FAIL: the simulated device did not listen"; cat "$WORK/events"; exit 1; }

# expect <status got> <status> <page after> <text of the result>: the last
# push's outcome.
expect() {
    local got=$1 status=$2 page=$3 text=$4
    echo "push: status $got, next page $PUSH_PAGE: $PUSH_RESULT"
    [ "$got" = "$status" ] || fail "push status $got, expected $status"
    [ "$PUSH_PAGE" = "$page" ] || fail "next page $PUSH_PAGE, expected $page"
    [[ $PUSH_RESULT == *"$text"* ]] || fail "the result does not say \"$text\""
}

# peer <mode> <name>: the client's side sends its heartbeat (push_peer.py).
peer() {
    python3 "$HERE/push_peer.py" 127.0.0.1 15998 "$1" "$WORK/$2.report" >"$WORK/$2.out" 2>&1 &
    PEER=$!
    PIDS+=("$PEER")
    wait_for "$START_WAIT_S" grep -q '^ready$' "$WORK/$2.out" ||
        { echo "FAIL: the peer did not send its heartbeat"; cat "$WORK/$2.out"; exit 1; }
}

status=0
push_next_page "$WORK/events" || status=$?
expect "$status" 1 1 "refused to push page 1: no heartbeat has announced a push port yet"

peer closed closed
status=0
push_next_page "$WORK/events" || status=$?
expect "$status" 1 1 "could not push page 1 to the client (address 127.0.0.1, port"
[[ $PUSH_RESULT == *"refused"* ]] || fail "the result does not say why the push failed"

peer take take
status=0
push_next_page "$WORK/events" || status=$?
expect "$status" 0 2 "the device pushed page 1 ("
wait "$PEER" || fail "the peer did not take the page: $(cat "$WORK/take.out")"
bytes=$(sed -nE 's/.*\(([0-9]+) bytes\)$/\1/p' <<<"$PUSH_RESULT")
report=$(cat "$WORK/take.report" 2>/dev/null)
echo "peer took: $report"
[ "$report" = "FileName=page1.jpg frame=$bytes" ] ||
    fail "the peer took \"$report\", expected page1.jpg in a frame of $bytes bytes"

[ "$FAILED" = 0 ] && echo "push reports: ok"
exit "$FAILED"
