#!/usr/bin/env bash
# Runs the real client against the simulated device inside a network
# namespace of its own: lo and a veth pair are brought up there, the
# simulated device answers discovery on one end and the client finds it by
# broadcast from the other. Nothing is sent from the calling namespace; when
# no namespace can be made the script stops without starting the client.
#
# Usage: scripts/run-client.sh [windows|linux] [build dir]
#   windows (default): the search takes the single device and opens the main
#     window on it. linux: the device list offers it; choose it.
#   The build dir defaults to build/<flavour> (scripts/configure.sh).
# The client's windows need a display that answers: without one the script
# says how to get one and starts nothing.
#
# The client runs from a program folder that is kept between runs
# ($KOZU_DEMO_HOME/<flavour>, by default ~/.local/state/kozu-demo/<flavour>),
# so that its settings (language, skin, push scan, output folder, the device
# or connection chosen) survive a restart. Every run installs the build's
# program folder there (cmake --install, component client): the program, its
# libraries, translations and data files are refreshed, and the ini files are
# put there only when missing. The demo's own defaults (push scan on, the
# network search) are written into a new folder only.
#
# The client's terminal output (its warnings, and what KOZU_TERMINAL_LOG asks
# for) goes to terminal.log in the program folder, so that this terminal
# shows only the demo's own lines; the end of it is shown when the client
# fails.
#
# Push scan: while the client runs, press p in this terminal (or write
# {"cmd":"push","page":1} into the device's control file, whose path is
# printed at the start) and the device pushes a scanned page to the client,
# which shows it in its push window. The demo says what the device did: it
# pushed the page, or it could not, and why (before the client's first
# heartbeat, about 5 s after its main window, the device knows no port to
# push to; with push scan off nothing takes the page). Only pages pushed
# are counted. Push scan is on in a new demo folder; it can be switched in
# the settings' system page. q ends the demo.
#
# Set KOZU_SHOT=<file.png> to run under a virtual X server and save a
# picture of the screen once the main window is up, then stop (in a
# throw-away program folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/lib/usage.sh
. "$root/scripts/lib/usage.sh"
# shellcheck source=scripts/lib/display.sh
. "$root/scripts/lib/display.sh"
# shellcheck source=scripts/lib/devicepush.sh
. "$root/scripts/lib/devicepush.sh"
usage_args "$0" 2 "$@"
flavour="${1:-windows}"
usage_flavour "$0" "$flavour"
build="${2:-$root/build/$flavour}"
subnet=10.213.79
# The lines of the client's terminal output shown when it fails.
client_log_lines=20

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
  if ! problem=$(display_problem); then
    display_refuse "$0" "$problem" "$flavour"
  fi
  if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$0" "$flavour" "$build"
  elif unshare -rn true 2>/dev/null; then
    exec env KOZU_IN_NAMESPACE=1 unshare -rn "$0" "$flavour" "$build"
  fi
  echo "run-client: cannot make a network namespace (run as root, or allow user" \
       "namespaces for unshare -rn); the client is not started." >&2
  exit 1
fi

# From here on this shell is inside its own network namespace.
client="$build/scanner/NorvaleScanner"
[ "$flavour" = windows ] && client="$build/scanner/pelkScanner"
sim="$build/tests/sim/kozu_sim_device"
for program in "$client" "$sim"; do
  [ -x "$program" ] || { echo "run-client: build $program first" >&2; exit 1; }
done

ip link set lo up
ip link add veth0 type veth peer name veth1
ip addr add "$subnet.1/24" dev veth0
ip addr add "$subnet.2/24" dev veth1
ip link set veth0 up
ip link set veth1 up
ip route add default dev veth0 2>/dev/null || true

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The client reads the ini next to itself: it runs from a folder of its own.
if [ -n "${KOZU_SHOT:-}" ]; then
  program="$work/program"
else
  program="${KOZU_DEMO_HOME:-${XDG_STATE_HOME:-$HOME/.local/state}/kozu-demo}/$flavour"
fi
fresh=no
[ -e "$program/kozuScanConfig.ini" ] || fresh=yes
mkdir -p "$program"
if ! cmake --install "$build" --component client --prefix "$program" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "run-client: cannot set up the program folder $program from $build" >&2
  exit 1
fi
if [ "$fresh" = yes ]; then
  # A new demo folder searches the network for the device and starts with
  # push scan on, so that a push shows at once. Later runs keep what the
  # user chose instead.
  sed -i 's/^deviceType=.*/deviceType=AUTOFIND/; s/^OpenPushScan=.*/OpenPushScan=Yes/' \
    "$program/kozuScanConfig.ini"
fi

# The device scans three pages per job; push scan finds its heartbeat port.
# It answers the search and its configuration under one name (a device of
# the single-scan family), so the client remembers and lists it as one.
# Its control lines come through a named pipe that this script keeps open.
echo '{"cmd":"scanner","pages":3}' >"$work/sim.script"
mkfifo "$work/sim.in"
exec 3<>"$work/sim.in"
"$sim" --listen "$subnet.2:16002" --heart-port 15998 --events "$work/sim.events" \
  --script "$work/sim.script" --discovery-name "Norvale.RLU-QJ8.a1b2c3" <"$work/sim.in" &
pids+=($!)
for _ in $(seq 50); do
  grep -q discovery-ready "$work/sim.events" 2>/dev/null && break
  sleep 0.1
done

if [ -z "${KOZU_SHOT:-}" ]; then
  client_log="$program/terminal.log"
  echo "run-client: the client runs from $program (its settings are kept there)."
  echo "run-client: its terminal output goes to $client_log"
  echo "run-client: device control file: $work/sim.in, its events: $work/sim.events"
  "$program/$(basename "$client")" >"$client_log" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
  if [ -t 0 ]; then
    echo "run-client: press p to push a scanned page from the device, q to quit."
  fi
  quit=no
  while kill -0 "$client_pid" 2>/dev/null; do
    key=""
    if [ -t 0 ]; then
      read -rsn1 -t 1 key || true
    else
      sleep 1
    fi
    case "$key" in
      p|P)
        pushed=yes
        push_next_page "$work/sim.events" || pushed=no
        echo "run-client: $PUSH_RESULT"
        if [ "$pushed" = no ]; then
          echo "run-client:   (push scan must be on in the client, settings, system page; its" \
            "heartbeat tells the device where to push, the first about 5 s after the main window)"
        fi ;;
      q|Q)
        quit=yes
        kill "$client_pid" 2>/dev/null || true ;;
    esac
  done
  status=0
  wait "$client_pid" || status=$?
  if [ "$quit" = no ] && [ "$status" != 0 ]; then
    echo "run-client: the client ended with status $status; the end of its terminal output:" >&2
    tail -n "$client_log_lines" "$client_log" >&2
  fi
  exit "$status"
fi

# Picture: run under a virtual X server, wait for the main window, save it.
shot="$(realpath -m "$KOZU_SHOT")"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
"$root/scripts/with-xserver.sh" --screen 1280x800 bash -c '
  KOZU_TERMINAL_LOG=info "$1" >"$2/client.out" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    grep -q "dstDeviceInfo: net;" "$2/client.out" && break
    sleep 0.1
  done
  sleep 3
  import -window root "$3"
  kill "$pid"
  grep "dstDeviceInfo" "$2/client.out"
' _ "$program/$(basename "$client")" "$work" "$shot"
echo "saved $shot"
