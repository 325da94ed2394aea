#!/usr/bin/env bash
# Takes the documentation pictures of the real client as a user sees it: the
# client and the simulated device run as in scripts/run-client.sh (a network
# namespace of their own, the device found by broadcast), on a virtual X
# server under a real window manager (openbox), and the client is driven
# with real clicks (xdotool):
#   client-main       the main window on the device, idle
#   client-scanned    after a scan of three pages, with their thumbnails
#   client-error      a scan the device refuses: the error box
#   client-push       a page the device pushed: the push window
#   client-continue   continuous platen scanning: the continue dialog
#   client-nodevice   no device on the network
#
# Usage: scripts/client-screenshots.sh [windows|linux] [build dir] [out dir]
# Defaults: windows, build/<flavour>, docs/screenshots. Build the client and
# the simulated device first (kozu_scanner_client, kozu_sim_device). Needs
# root (or user namespaces) for the network namespace.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-windows}"
build="${2:-$root/build/$flavour}"
out="${3:-$root/docs/screenshots}"
subnet=10.213.81
# Screen size; the main window places itself on it.
screen_w=1600
screen_h=1000

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
  for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || { echo "client-screenshots: $tool missing" >&2; exit 1; }
  done
  mkdir -p "$out"
  out="$(cd "$out" && pwd)"
  if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$0" "$flavour" "$build" "$out"
  fi
  exec env KOZU_IN_NAMESPACE=1 unshare -rn "$0" "$flavour" "$build" "$out"
fi

client="$build/scanner/NorvaleScanner"
[ "$flavour" = windows ] && client="$build/scanner/pelkScanner"
sim="$build/tests/sim/kozu_sim_device"
for program in "$client" "$sim"; do
  [ -x "$program" ] || { echo "client-screenshots: build $program first" >&2; exit 1; }
done

ip link set lo up
ip link add veth0 type veth peer name veth1
ip addr add "$subnet.1/24" dev veth0
ip addr add "$subnet.2/24" dev veth1
ip link set veth0 up
ip link set veth1 up
ip route add default dev veth0 2>/dev/null || true

work=$(mktemp -d /tmp/demo.XXXX)
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# A virtual X server with openbox on it.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <&5
export DISPLAY=":$display_number"
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
trap 'stop_all; kill $wm_pid $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
# A plain backdrop, as a desktop would have.
xsetroot -solid "#3a6ea5" 2>/dev/null || true

sim_in=""
# start_device [scanner command]: the simulated device, controlled through a
# named pipe.
start_device() {
  local dir="$work/device$RANDOM"
  mkdir -p "$dir"
  echo "${1:-{\"cmd\":\"scanner\",\"pages\":3,\"startedPolls\":1\}}" >"$dir/script"
  mkfifo "$dir/in"
  exec 3<>"$dir/in"
  "$sim" --listen "$subnet.2:16002" --heart-port 15998 --events "$dir/events" \
    --script "$dir/script" --discovery-name "NORVALE.RLU-PV8.a1b2c3" <"$dir/in" &
  pids+=($!)
  sim_in="$dir/in"
  for _ in $(seq 50); do
    grep -q discovery-ready "$dir/events" 2>/dev/null && break
    sleep 0.1
  done
}

device() { echo "$1" >&3; }

client_pid=""
program=""
# start_client <sed edit of the main ini> <sed edit of the scan-settings ini>
start_client() {
  program="$work/user$RANDOM"
  mkdir -p "$program"
  cp "$client" "$(dirname "$client")"/*.qm "$(dirname "$client")"/*.ini "$program/"
  # Scans go to the user's desktop folder (made by the first scan).
  sed -i "s/^deviceType=.*/deviceType=AUTOFIND/; $1" \
    "$program/kozuScanConfig.ini"
  [ -n "$2" ] && sed -i "$2" "$program/kozuScanSetDefault.ini"
  mkdir -p "$program/tmp"
  (cd "$program" && HOME="$program" TMPDIR="$program/tmp" exec "$program/$(basename "$client")" \
    >"$program/client.out" 2>&1) &
  client_pid=$!
  pids+=("$client_pid")
}

# The main window: the largest visible window of the client.
main_window() {
  local best="" best_area=0 id
  for id in $(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$id" || true)"
    if [ $((WIDTH * HEIGHT)) -gt "$best_area" ]; then
      best=$id
      best_area=$((WIDTH * HEIGHT))
    fi
  done
  echo "$best"
}

wait_for_window() {  # <title regex> [seconds]
  local id=""
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# click <x per mille> <y per mille> of the main window.
click() {
  local id
  id=$(main_window)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + WIDTH * $1 / 1000)) $((Y + HEIGHT * $2 / 1000)) click 1
}

shot() {
  sleep "${2:-2}"
  import -window root "$out/client-$1.png"
  echo "$out/client-$1.png"
}

end_case() {
  stop_all
  exec 3>&- || true
  sleep 1
}

# The positions of the scan button in the main window (per mille of its
# width and height), as the form places it.
scan_x=${KOZU_SCAN_BUTTON_X:-847}
scan_y=${KOZU_SCAN_BUTTON_Y:-286}

# 1 to 4: the device scans three pages; then refuses a scan; then pushes.
start_device
start_client 's/^OpenPushScan=.*/OpenPushScan=Yes/' 's/^FileFormat=pdf$/FileFormat=jpeg/; s/^OriginalSource=auto$/OriginalSource=feeder/'
wait_for_window "." 40 >/dev/null
sleep 6
shot main 1
click "$scan_x" "$scan_y"
sleep 12
shot scanned 1
device '{"cmd":"scanner","pages":3,"startError":{"code":263,"description":"Original not detected"}}'
click "$scan_x" "$scan_y"
sleep 8
shot error 1
xdotool key Return
sleep 2
device '{"cmd":"push","page":1}'
sleep 6
shot push 1
end_case

# 5: continuous platen scanning stops after the first page to ask.
start_device
start_client '' 's/^FileFormat=pdf$/FileFormat=jpeg/; s/^OriginalSource=auto$/OriginalSource=platen/; s/^NextScanDialog=no$/NextScanDialog=yes/'
wait_for_window "." 40 >/dev/null
sleep 6
click "$scan_x" "$scan_y"
sleep 10
shot continue 1
end_case

# 6: no device answers.
start_client '' ''
sleep 15
shot nodevice 1
end_case
