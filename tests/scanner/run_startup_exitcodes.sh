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
# How often a wait looks at the windows and the client's output.
POLL_S=0.1
# shellcheck source=scripts/lib/xserver.sh
. "$(dirname "$0")/../../scripts/lib/xserver.sh"

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
    unshare -n true 2>/dev/null || { echo "cannot make a network namespace: skipped"; exit 77; }
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$0" "$@"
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
    xserver_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
# A display number of its own on the machine (scripts/lib/xserver.sh).
xserver_start "$WORK" 1280x900 || exit 1
CONFIG_DIR=$(dirname "$CLIENT")
FAILED=0

# wait_until <command> [arguments]: true once the command succeeds, false
# when it has not within CASE_WAIT_S.
wait_until() {
    local deadline=$((SECONDS + CASE_WAIT_S))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep "$POLL_S"
    done
}

# window_titled <title>: a visible window has that title; its id in WINDOW_ID.
# shellcheck disable=SC2317 # called through wait_until
window_titled() {
    WINDOW_ID=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$WINDOW_ID" ]
}

# The visible windows of a process.
windows_of() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null
}

# ended_or <pid> <command> [arguments]: the process has ended, or the
# command succeeds.
# shellcheck disable=SC2317 # called through wait_until
ended_or() {
    ! kill -0 "$1" 2>/dev/null || "${@:2}"
}

# main_window_up <pid> <client output> [box title]...: the search told the
# device it goes on with, and a window of the process that is none of the
# boxes is up.
main_window_up() {
    local pid=$1 out=$2 id name box
    shift 2
    grep -q "dstDeviceInfo" "$out" || return 1
    for id in $(windows_of "$pid"); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        for box in "$@"; do
            [ "$name" = "$box" ] && continue 2
        done
        return 0
    done
    return 1
}

# search_box_up <pid> <client output>: the search gave up with its box up.
search_box_up() {
    grep -q "return fail with ui" "$2" && [ -n "$(windows_of "$1")" ]
}

# answer <window title> <key | click@<x%>,<y%>>: waits for the window and
# sends it the key, or clicks it at that place (per cent of its width and
# height; for buttons that take no keyboard focus).
answer() {
    wait_until window_titled "$1" || { echo "no window titled '$1'"; return 1; }
    local id=$WINDOW_ID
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

# [MISSING=<file>] run_case <name> <expected exit|running|box-only> <ini edit (sed, or - for no ini)> [title key]...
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
    local boxes=()
    while [ $# -ge 2 ]; do
        boxes+=("$1")
        answer "$1" "$2" || true
        shift 2
    done
    local got
    if [ "$expected" = box-only ]; then
        # The search's own box is the only window: the loop runs, and the
        # process makes no main window on this road.
        wait_until ended_or "$pid" search_box_up "$pid" "$dir/out.txt"
        if kill -0 "$pid" 2>/dev/null && search_box_up "$pid" "$dir/out.txt" &&
            [ "$(windows_of "$pid" | wc -l)" = 1 ] && ! grep -q "dstDeviceInfo" "$dir/out.txt"; then
            got="box-only"
        else
            got=ended
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    elif [ "$expected" = running ]; then
        # The main window opens: the process keeps running with it.
        wait_until ended_or "$pid" main_window_up "$pid" "$dir/out.txt" "${boxes[@]}"
        if kill -0 "$pid" 2>/dev/null && main_window_up "$pid" "$dir/out.txt" "${boxes[@]}"; then
            got=running
        else
            got=ended
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        if ! wait_until ended_or "$pid" false; then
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
