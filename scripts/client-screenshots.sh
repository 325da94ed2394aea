#!/usr/bin/env bash
# Takes the documentation pictures of the real client as a user sees it: the
# client and the simulated device run as in scripts/run-client.sh (a network
# namespace of their own, the device found by broadcast), on a virtual X
# server under a real window manager (openbox), and the client is driven
# with real clicks and keys (xdotool). Windows flavour:
#   client-main       the main window on the device, idle
#   client-scanned    after a scan of three pages, with their thumbnails
#   client-error      a scan the device refuses: the error box
#   client-push       a page the device pushed: the push window
#   client-continue   continuous platen scanning: the continue dialog
#   client-searching  the start-up search for devices
#   client-nodevice   no device on the network
#   client-selftest-ok, -ng  the scan self-test's verdict on a clean sheet
#                     and on a printed page
# Linux flavour: the same as client-linux-*, and client-linux-devicelist,
# the device list the search fills at start-up.
# Both, in each language (zh, en, ru; one skin each):
#   client-<flavour>-<lang>-main, -settings, -about
# Windows flavour, in each language: the connection chooser as the port
# button opens it (-port) and after its network search (-port-found).
#
# Usage: scripts/client-screenshots.sh [windows|linux] [build dir] [out dir]
# Defaults: windows, build/<flavour>, docs/screenshots. Build the client and
# the simulated device first (kozu_scanner_client, kozu_sim_device). Needs
# root (or user namespaces) for the network namespace.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/lib/usage.sh
. "$root/scripts/lib/usage.sh"
usage_args "$0" 3 "$@"
flavour="${1:-windows}"
usage_flavour "$0" "$flavour"
build="${2:-$root/build/$flavour}"
out="${3:-$root/docs/screenshots}"
# The namespace's veth subnet and the screen the main window places itself on.
subnet=10.213.81
screen_w=1600
screen_h=1000
# shellcheck source=scripts/lib/clientdrive.sh
. "$root/scripts/lib/clientdrive.sh"

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
  for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || { echo "client-screenshots: $tool missing" >&2; exit 1; }
  done
  mkdir -p "$out"
  out="$(cd "$out" && pwd)"
  enter_namespace "$0" "$flavour" "$build" "$out"
fi

client="$build/scanner/NorvaleScanner"
[ "$flavour" = windows ] && client="$build/scanner/pelkScanner"
sim="$build/tests/sim/kozu_sim_device"
for program in "$client" "$sim"; do
  [ -x "$program" ] || { echo "client-screenshots: build $program first" >&2; exit 1; }
done

setup_session "$subnet" "$screen_w" "$screen_h"

# Where the main window's buttons are (per mille of its width and height),
# as each flavour's form places them.
if [ "$flavour" = windows ]; then
  prefix=client
  scan_x=847 scan_y=286
  settings_x=105 settings_y=968
  about_x=876 about_y=968
  port_y=968
else
  prefix="client-linux"
  scan_x=870 scan_y=264
  settings_x=111 settings_y=970
  about_x=852 about_y=970
fi
# What the device does for each scan unless told otherwise.
three_pages='{"cmd":"scanner","pages":3,"startedPolls":1}'
# The device list's choose button (Linux flavour).
choose_x=754 choose_y=142
# The connection chooser's search and cancel buttons (Windows flavour).
find_x=860 find_y=476
cancel_x=915 cancel_y=919

# Waits for the main window on the device; the Linux flavour first offers
# the device in its list, which is chosen (and taken as a picture when a
# name is given).
open_main() {
  wait_for_window "." 40 >/dev/null
  sleep 6
  if [ "$flavour" = linux ]; then
    local list
    list=$(main_window)
    [ -n "${1:-}" ] && shot_window "$list" "$1" 1
    click_in "$list" "$choose_x" "$choose_y"
    sleep 6
  fi
}

# A window that opened over the main window: the active one.
shot_dialog() {  # <name>
  local id
  id=$(active_window)
  shot_window "$id" "$1" 2
  xdotool key --window "$id" Escape
  sleep 2
}

# 1 to 4: the device scans three pages; then refuses a scan; then pushes.
start_device "$three_pages"
start_client 's/^OpenPushScan=.*/OpenPushScan=Yes/' \
  's/^FileFormat=pdf$/FileFormat=jpeg/; s/^OriginalSource=auto$/OriginalSource=feeder/'
open_main "$prefix-devicelist"
shot "$prefix-main" 1
click "$scan_x" "$scan_y"
sleep 12
shot "$prefix-scanned" 1
device '{"cmd":"scanner","pages":3,"startError":{"code":263,"description":"Original not detected"}}'
click "$scan_x" "$scan_y"
sleep 8
shot "$prefix-error" 1
xdotool key Return
sleep 2
device '{"cmd":"push","page":1}'
sleep 6
shot "$prefix-push" 1
end_case

# 5: continuous platen scanning stops after the first page to ask.
start_device "$three_pages"
start_client '' \
  's/^FileFormat=pdf$/FileFormat=jpeg/; s/^OriginalSource=auto$/OriginalSource=platen/; s/^NextScanDialog=no$/NextScanDialog=yes/'
open_main
click "$scan_x" "$scan_y"
sleep 10
shot "$prefix-continue" 1
end_case

# 6: no device answers: the search, then what the client says.
start_client '' ''
shot "$prefix-searching" 3
sleep 12
shot "$prefix-nodevice" 1
end_case

# 7: the scan self-test (test mode, Chinese): a clean sheet passes, a
# printed page does not; the verdict window closes with Enter.
for set in "ok true" "ng false"; do
  read -r verdict blank <<<"$set"
  start_device "{\"cmd\":\"scanner\",\"pages\":1,\"startedPolls\":1,\"blankPages\":$blank}"
  start_client 's/^IsTestModel=.*/IsTestModel=Yes/; s/^UiShow=.*/UiShow=chinese/' \
    's/^FileFormat=pdf$/FileFormat=jpeg/' 'config.json={"blockMean": 20}'
  open_main
  click "$scan_x" "$scan_y"
  shot "$prefix-selftest-$verdict" 15
  xdotool key KP_Enter
  end_case
done

# Each language in one skin: the main window, the settings, the about box.
# The port button (Windows flavour) moves with the width of the texts before
# it: its x per mille in each language.
for set in "chinese zh blue no 239" "english en red no 290" "russian ru red yes 407"; do
  read -r language tag skin logo port_x <<<"$set"
  start_device "$three_pages"
  start_client "s/^UiShow=.*/UiShow=$language/; s/^UiSkinType=.*/UiSkinType=$skin/; s/^UiLogo=.*/UiLogo=$logo/" ''
  open_main
  name="client-$flavour-$tag"
  shot_window "$(main_window)" "$name-main" 1
  click "$settings_x" "$settings_y"
  shot_dialog "$name-settings"
  click "$about_x" "$about_y"
  shot_dialog "$name-about"
  if [ "$flavour" = windows ]; then
    click "$port_x" "$port_y"
    chooser=$(active_window)
    shot_window "$chooser" "$name-port" 2
    click_in "$chooser" "$find_x" "$find_y"
    shot_window "$chooser" "$name-port-found" 4
    click_in "$chooser" "$cancel_x" "$cancel_y"
    sleep 1
  fi
  end_case
done
