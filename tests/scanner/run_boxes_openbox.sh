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
# shellcheck source=scripts/lib/xserver.sh
. "$(dirname "$0")/../../scripts/lib/xserver.sh"

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
    for tool in Xvfb openbox xprop xdotool; do
        command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
    done
    unshare -n true 2>/dev/null || { echo "cannot make a network namespace: skipped"; exit 77; }
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$0" "$PROGRAM" "$@"
fi
ip link set lo up

WORK=$(mktemp -d)
cleanup() {
    xserver_stop
    rm -rf "$WORK"
}
trap cleanup EXIT

# A display number of its own on the machine, and openbox managing the
# screen before the program starts (scripts/lib/xserver.sh).
xserver_start "$WORK" 1280x900 || exit 1
xserver_start_openbox "$WORK" || exit 1

export QT_QPA_PLATFORM=xcb
"$PROGRAM" "$@"
