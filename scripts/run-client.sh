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
# Set KOZU_SHOT=<file.png> to run under a virtual X server and save a
# picture of the screen once the main window is up, then stop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-windows}"
build="${2:-$root/build/$flavour}"
subnet=10.213.79

if [ "${KOZU_IN_NAMESPACE:-}" != 1 ]; then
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
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# The client reads the ini next to itself: run a copy in its own folder.
program="$work/program"
mkdir -p "$program"
cp "$client" "$(dirname "$client")"/*.ini "$(dirname "$client")"/*.qm "$program/"
sed -i 's/^deviceType=.*/deviceType=AUTOFIND/' "$program/kozuScanConfig.ini"

# The device scans three pages per job; push scan finds its heartbeat port.
echo '{"cmd":"scanner","pages":3}' >"$work/sim.script"
"$sim" --listen "$subnet.2:16002" --heart-port 15998 --no-stdin --events "$work/sim.events" \
  --script "$work/sim.script" --discovery-name "NORVALE.RLU-PV8.a1b2c3" &
pids+=($!)
for _ in $(seq 50); do
  grep -q discovery-ready "$work/sim.events" 2>/dev/null && break
  sleep 0.1
done

if [ -z "${KOZU_SHOT:-}" ]; then
  "$program/$(basename "$client")"
  exit $?
fi

# Picture: run under a virtual X server, wait for the main window, save it.
shot="$(realpath -m "$KOZU_SHOT")"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" >"$2/client.out" 2>&1 &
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
