#!/bin/bash
# Runs a test program on a virtual X server under a real window manager
# (openbox), with Qt on that X server, inside a network namespace of its
# own (only lo: the main window's protocol client stays inside).
# Usage: run_boxes_openbox.sh <test program> [test arguments]
# Exit 77 (skipped) when the X server, openbox, xprop, xdotool or the
# namespace are missing.
set -u
PROGRAM=$1
shift
# How long the X server and the window manager may take to come up.
START_WAIT_S=20
# X servers and window managers started before the run gives up.
START_ATTEMPTS=3

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
    for tool in Xvfb openbox xprop xdotool; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
    unshare -n true 2>/dev/null || { echo "cannot make a network namespace: skipped"; exit 77; }
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$0" "$PROGRAM" "$@"
fi
ip link set lo up

WORK=$(mktemp -d)
STARTED=()
cleanup() {
    local p
    for p in "${STARTED[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

# Starts the X server and openbox on it. The X server picks a free display
# number and writes it to the pipe; openbox owns the screen once
# _NET_SUPPORTING_WM_CHECK is set. It runs with its defaults (its own
# configuration folder, nothing of the user's).
start_display() {
    local xvfb wm
    exec 5<> <(:)
    Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    xvfb=$!
    STARTED+=("$xvfb")
    DISPLAY_NUMBER=""
    read -r -t "$START_WAIT_S" DISPLAY_NUMBER <&5 || true
    exec 5<&-
    if [ -z "$DISPLAY_NUMBER" ]; then
        echo "Xvfb did not start"; cat "$WORK/xvfb.log"; kill "$xvfb" 2>/dev/null
        return 1
    fi
    export DISPLAY=":$DISPLAY_NUMBER"

    mkdir -p "$WORK/config"
    XDG_CONFIG_HOME="$WORK/config" openbox >"$WORK/openbox.log" 2>&1 &
    wm=$!
    STARTED+=("$wm")
    for _ in $(seq $((START_WAIT_S * 10))); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    echo "openbox did not start on $DISPLAY"; cat "$WORK/openbox.log" "$WORK/xvfb.log"
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
    return 1
}

# A display that another test's X server gave up just then can fail to
# open; a fresh one is tried a few times.
started=no
for _ in $(seq "$START_ATTEMPTS"); do
    if start_display; then started=yes; break; fi
done
[ "$started" = yes ] || exit 1

export QT_QPA_PLATFORM=xcb
"$PROGRAM" "$@"
