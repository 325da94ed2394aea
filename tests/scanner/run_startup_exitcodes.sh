#!/bin/bash
# The client's start-up exit codes, each case run as a process under a
# virtual X server inside a network namespace of its own (only lo, so the
# search's broadcasts stay inside). The message boxes are answered with keys.
# Usage: run_startup_exitcodes.sh <client program> <windows|linux>
# Exit 77 (skipped) when the namespace or the X tools are missing.
set -u
CLIENT=$1
FLAVOUR=$2
# How long a case may take: the search runs 5 or 6 s, then its box.
CASE_WAIT_S=30

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
        echo "xvfb-run or xdotool missing: skipped"; exit 77
    fi
    unshare -n true 2>/dev/null || { echo "cannot make a network namespace: skipped"; exit 77; }
    exec env KOZU_IN_NAMESPACE=1 unshare -n xvfb-run -a "$0" "$@"
fi
ip link set lo up
# The boxes must be real X windows for xdotool to answer them.
export QT_QPA_PLATFORM=xcb
# The client's terminal shows only warnings unless asked for its trace.
export KOZU_TERMINAL_LOG=info

WORK=$(mktemp -d)
STARTED=()
# Never leave a client behind: a running instance would hold the
# single-instance guard for every later run.
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    local p
    for p in "${STARTED[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
CONFIG_DIR=$(dirname "$CLIENT")
FAILED=0

# answer <window title> <key | click@<x%>,<y%>>: waits for the window and
# sends it the key, or clicks it at that place (per cent of its width and
# height; for buttons that take no keyboard focus).
answer() {
    local id=""
    for _ in $(seq $((CASE_WAIT_S * 10))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "no window titled '$1'"; return 1; }
    if [[ $2 == click@* ]]; then
        local at=${2#click@} geometry width height
        geometry=$(xdotool getwindowgeometry --shell "$id")
        width=$(sed -n 's/^WIDTH=\([0-9][0-9]*\)$/\1/p' <<<"$geometry")
        height=$(sed -n 's/^HEIGHT=\([0-9][0-9]*\)$/\1/p' <<<"$geometry")
        xdotool mousemove --sync --window "$id" $((width * ${at%,*} / 100)) \
            $((height * ${at#*,} / 100)) click 1
    else
        xdotool windowfocus --sync "$id" key "$2"
    fi
}

# [MISSING=<file>] run_case <name> <expected exit|running> <ini edit (sed, or - for no ini)> [title key]...
# MISSING names a configuration file left out of the program folder.
run_case() {
    local name=$1 expected=$2 edit=$3
    shift 3
    local dir="$WORK/$name"
    mkdir -p "$dir"
    cp "$CLIENT" "$CONFIG_DIR"/*.qm "$dir/"
    if [ "$edit" != - ]; then
        cp "$CONFIG_DIR"/*.ini "$dir/"
        sed -i "$edit" "$dir/kozuScanConfig.ini"
    fi
    if [ -n "${MISSING:-}" ]; then
        rm -f "$dir/$MISSING"
    fi
    # A temp folder of its own keeps the single-instance socket away from
    # any other client on this machine.
    mkdir -p "$dir/tmp"
    (cd "$dir" && HOME="$dir" TMPDIR="$dir/tmp" exec "$dir/$(basename "$CLIENT")" \
        >"$dir/out.txt" 2>&1) &
    local pid=$!
    STARTED+=("$pid")
    while [ $# -ge 2 ]; do
        answer "$1" "$2" || true
        shift 2
    done
    local got
    if [ "$expected" = box-only ]; then
        # The search's own box is the only window: the loop runs, no main window.
        # (A loaded machine may take a while to get there.)
        for _ in $(seq $((CASE_WAIT_S * 10))); do
            grep -q "return fail with ui" "$dir/out.txt" && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        sleep 2
        if kill -0 "$pid" 2>/dev/null && grep -q "return fail with ui" "$dir/out.txt" &&
            ! grep -q "dstDeviceInfo" "$dir/out.txt"; then
            got=box-only
        else
            got=ended
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    elif [ "$expected" = running ]; then
        # The main window opens: the process keeps running.
        sleep 2
        if kill -0 "$pid" 2>/dev/null && grep -q "dstDeviceInfo" "$dir/out.txt"; then
            got=running
        else
            got=ended
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        for _ in $(seq $((CASE_WAIT_S * 10))); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid"
            got=hung
        fi
        wait "$pid"
        got=${got:-$?}
    fi
    if [ "$got" = "$expected" ]; then
        echo "ok   $name: $got"
    else
        echo "FAIL $name: expected $expected, got $got"
        tail -n 15 "$dir/out.txt"
        FAILED=1
    fi
}

# Missing ini: its box, then 1.
run_case missing-ini 1 - warn Return
# Configuration the search cannot use (no request texts): result 1, its box
# stays the only window and the event loop runs without a main window.
run_case search-config-box box-only 's/^QueryRequest=.*/QueryRequest=/'
# The main window's set-up fails (the saved scan settings are missing; the
# search never reads them): its box "警告", then 3 without a main window.
SCAN_SETTINGS=kozuScanSetDefault.ini
# (The ini reader ends an unquoted value at ';': values holding one are quoted.)
if [ "$FLAVOUR" = windows ]; then
    # Through result 2 (USB mode without a USB device, its "warn").
    MISSING=$SCAN_SETTINGS run_case init-fail-no-device 3 \
        's/^deviceType=.*/deviceType=usb/' warn Return 警告 Return
    # Through result 0: a typed address that answers ping (the loopback).
    MISSING=$SCAN_SETTINGS run_case init-fail-manual-device 3 \
        's/^deviceType=.*/deviceType=ManualIp/; s/^manualIpDevice=.*/manualIpDevice=\"net;NORVALE.RLU-PV8.a1b2c3;127.0.0.1\"/' \
        警告 Return
else
    # Through result 0: the last device answers ping (the loopback) and is
    # chosen with the list's choose button, at the right of its second row.
    MISSING=$SCAN_SETTINGS run_case init-fail 3 \
        's/^device1=.*/device1=RLU-PV8\&127.0.0.1/' \
        设备列表 click@75,14 警告 Return
fi
if [ "$FLAVOUR" = windows ]; then
    # USB mode without a USB device: "warn", result 2, main window without a device.
    run_case usb-none-main-window running 's/^deviceType=.*/deviceType=usb/' warn Return
    # Manual mode with two fields only: "warn" without a ping, result 2.
    run_case manual-two-fields running \
        's/^deviceType=.*/deviceType=ManualIp/; s/^manualIpDevice=.*/manualIpDevice=\"net;x\"/' \
        warn Return
    # AUTOFIND without any device: "warn" with the three hints, result 2.
    run_case autofind-none running 's/^deviceType=.*/deviceType=AUTOFIND/' warn Return
    # Another mode without any device: the offer; its Cancel is -1: exit 1.
    run_case offer-cancel 1 's/^deviceType=.*/deviceType=/' 确认 Escape
else
    # No device: the offer; its Cancel is -1: exit 1.
    run_case offer-cancel 1 's/^deviceType=.*/deviceType=/' 确认 Escape
fi
exit $FAILED
