# shellcheck shell=bash
# Drives the real client against the simulated device for pictures (sourced,
# not run). enter_namespace runs the caller again inside a network namespace
# of its own; there, setup_session makes a veth pair, a virtual X server with
# openbox on it, and the rest is:
#   start_device <scanner command>   the simulated device (named pipe in)
#   device <json>                    a command to the running device
#   start_client <main ini edit> <scan ini edit> [name=content]...
#                                    sed edits of the inis, further files
#   main_window, active_window, wait_for_window <title regex> [seconds]
#   click <x per mille> <y per mille>            in the main window
#   click_in <window> <x per mille> <y per mille>
#   shot <name> [seconds]            the screen into $out/<name>.png
#   shot_window <window> <name> [seconds]   one window only
#   end_case                         stops the device and the client
# Expects from the caller: $client, $sim (programs) and $out (picture folder);
# $discovery_name, when set, is the name the device answers the search with.
# shellcheck disable=SC2154

# shellcheck source=scripts/lib/xserver.sh
. "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

# enter_namespace <script> <arguments>...: runs the script again inside a
# network namespace of its own (root: unshare -n, else unshare -rn).
enter_namespace() {
  if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec env KOZU_IN_NAMESPACE=1 unshare -n "$@"
  fi
  exec env KOZU_IN_NAMESPACE=1 unshare -rn "$@"
}

stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
}

setup_session() {  # <subnet, a.b.c> <screen width> <screen height>
  subnet=$1
  ip link set lo up
  ip link add veth0 type veth peer name veth1
  ip addr add "$subnet.1/24" dev veth0
  ip addr add "$subnet.2/24" dev veth1
  ip link set veth0 up
  ip link set veth1 up
  ip route add default dev veth0 2>/dev/null || true

  work=$(mktemp -d /tmp/clientdrive.XXXX)
  pids=()
  trap 'stop_all; xserver_stop; rm -rf "$work"' EXIT

  # A virtual X server with openbox on it (scripts/lib/xserver.sh).
  xserver_start "$work" "${2}x${3}" || exit 1
  xserver_start_openbox "$work" || exit 1
}

start_device() {
  local dir="$work/device$RANDOM"
  mkdir -p "$dir"
  echo "$1" >"$dir/script"
  mkfifo "$dir/in"
  exec 3<>"$dir/in"
  "$sim" --listen "$subnet.2:16002" --heart-port 15998 --events "$dir/events" \
    --script "$dir/script" --discovery-name "${discovery_name:-Norvale.RLU-QJ8.a1b2c3}" \
    <"$dir/in" &
  pids+=($!)
  for _ in $(seq 50); do
    grep -q discovery-ready "$dir/events" 2>/dev/null && break
    sleep 0.1
  done
}

device() { echo "$1" >&3; }

client_pid=""
program=""
start_client() {
  program="$work/user$RANDOM"
  mkdir -p "$program"
  cp "$client" "$(dirname "$client")"/*.qm "$(dirname "$client")"/*.ini "$program/"
  # Scans go to the user's desktop folder (made by the first scan).
  sed -i "s/^deviceType=.*/deviceType=AUTOFIND/; $1" "$program/kozuScanConfig.ini"
  [ -n "$2" ] && sed -i "$2" "$program/kozuScanSetDefault.ini"
  # Further files of the program folder: "name=content".
  local file
  for file in "${@:3}"; do
    printf '%s\n' "${file#*=}" >"$program/${file%%=*}"
  done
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

active_window() { xdotool getactivewindow 2>/dev/null || true; }

wait_for_window() {  # <title regex> [seconds]
  local id=""
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

click_in() {  # <window> <x per mille> <y per mille>
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + WIDTH * $2 / 1000)) $((Y + HEIGHT * $3 / 1000)) click 1
}

click() { click_in "$(main_window)" "$1" "$2"; }

shot() {
  sleep "${2:-2}"
  import -window root "$out/$1.png"
  echo "$out/$1.png"
}

shot_window() {  # <window> <name> [seconds]
  sleep "${3:-2}"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$2.png"
  echo "$out/$2.png"
}

end_case() {
  stop_all
  exec 3>&- || true
  sleep 1
}
