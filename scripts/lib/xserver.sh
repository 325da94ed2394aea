# shellcheck shell=bash
# A virtual X server of the caller's own, with openbox on it when asked, for
# the tests and scripts that show real windows (sourced, not run):
#   xserver_start <folder> [<width>x<height>]
#       starts Xvfb and returns once it accepts connections; sets DISPLAY
#       and XSERVER_PID. Its log is <folder>/xvfb.log.
#   xserver_start_openbox <folder>
#       starts openbox with its defaults (a configuration folder in
#       <folder>, nothing of the user's) and returns once it manages the
#       screen; sets XSERVER_WM_PID. Its log is <folder>/openbox.log.
#   xserver_stop
#       ends both.
# A start that does not come up within XSERVER_START_WAIT_S, or whose
# program ends before, returns non-zero and says why on standard error,
# with the end of the program's log.
#
# The display number: every X server on the machine needs one of its own,
# whatever network namespace it runs in, because the number names files
# that all namespaces share: the lock file /tmp/.X<n>-lock, the socket file
# in /tmp/.X11-unix and the keyboard map the server compiles at start
# (/var/lib/xkb/server-<n>.xkm). Xvfb -displayfd takes no lock file, so
# servers started side by side in their namespaces all take the same number
# and overwrite each other's keyboard map; xvfb-run -a looks for a free
# number before its server starts, so two of them can choose the same one.
# Here the server's own lock file is the choice: the server makes it
# atomically when it starts on a number, a server that finds the number
# taken ends at once, and the start tries the next number. Nothing connects
# to the server before it has said that it accepts connections (SIGUSR1 to
# its parent, the X servers' own way), so no client can reach another
# server through the shared socket file meanwhile.
#
# The server does not reset when its last client leaves (-noreset): a reset
# between two clients drops a SIGTERM that arrives meanwhile, and the server
# would outlive its test. Stopping it is bounded all the same.

# How long the X server or openbox may take to come up.
XSERVER_START_WAIT_S=60
# The display numbers tried, from the first on: the low numbers are left to
# desktops and to servers that choose their own.
XSERVER_FIRST_DISPLAY=100
XSERVER_DISPLAYS_TRIED=200
# How often a start looks at what it waits for.
XSERVER_POLL_S=0.1
# How long the server or openbox may take to end when asked.
XSERVER_STOP_WAIT_S=10
# The lines of a log shown when a start fails.
XSERVER_LOG_LINES=20

XSERVER_PID=""
XSERVER_WM_PID=""
xserver_accepts=""

# xserver_try_number <number> <folder> <screen>: 0 when the server on that
# number accepts connections, 1 when another server has the number, 2 when
# the server failed otherwise (said on standard error).
xserver_try_number() {
  local number=$1 log="$2/xvfb.log" screen=$3 deadline
  xserver_accepts=""
  trap 'xserver_accepts=yes' USR1
  # An X server that starts with SIGUSR1 ignored sends it to its parent
  # once it accepts connections.
  (
    trap '' USR1
    exec Xvfb ":$number" -screen 0 "${screen}x24" -nolisten tcp -noreset >"$log" 2>&1
  ) &
  XSERVER_PID=$!
  deadline=$((SECONDS + XSERVER_START_WAIT_S))
  while [ -z "$xserver_accepts" ]; do
    if ! kill -0 "$XSERVER_PID" 2>/dev/null; then
      wait "$XSERVER_PID" 2>/dev/null || true
      XSERVER_PID=""
      trap - USR1
      if grep -qE "already active|Cannot establish any listening sockets" "$log"; then
        return 1
      fi
      echo "the virtual X server (Xvfb :$number) ended before it accepted connections:" >&2
      tail -n "$XSERVER_LOG_LINES" "$log" >&2
      return 2
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      trap - USR1
      echo "the virtual X server (Xvfb :$number) did not accept connections within" \
        "$XSERVER_START_WAIT_S s:" >&2
      tail -n "$XSERVER_LOG_LINES" "$log" >&2
      xserver_stop
      return 2
    fi
    sleep "$XSERVER_POLL_S"
  done
  trap - USR1
  return 0
}

xserver_start() {
  local folder=$1 screen=${2:-1280x900} number=$XSERVER_FIRST_DISPLAY tried=0
  if ! command -v Xvfb >/dev/null; then
    echo "no virtual X server: Xvfb is not installed" >&2
    return 1
  fi
  while [ "$tried" -lt "$XSERVER_DISPLAYS_TRIED" ]; do
    # A number whose lock file is there is taken (or its server died
    # without cleaning up): no need to start a server to find out.
    if [ ! -e "/tmp/.X$number-lock" ]; then
      local status=0
      xserver_try_number "$number" "$folder" "$screen" || status=$?
      case $status in
        0)
          export DISPLAY=":$number"
          return 0
          ;;
        1) ;;
        *) return 1 ;;
      esac
    fi
    number=$((number + 1))
    tried=$((tried + 1))
  done
  echo "no virtual X server: the display numbers :$XSERVER_FIRST_DISPLAY to" \
    ":$((number - 1)) are all taken" >&2
  return 1
}

# Whether a window manager manages the screen and has said what it supports.
xserver_managed() {
  local root
  root=$(xprop -root _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED 2>/dev/null) || return 1
  grep -q "^_NET_SUPPORTING_WM_CHECK(WINDOW): window id" <<<"$root" &&
    grep -q "^_NET_SUPPORTED(ATOM) = " <<<"$root"
}

xserver_start_openbox() {
  local folder=$1 deadline
  mkdir -p "$folder/openbox-config"
  XDG_CONFIG_HOME="$folder/openbox-config" openbox >"$folder/openbox.log" 2>&1 &
  XSERVER_WM_PID=$!
  deadline=$((SECONDS + XSERVER_START_WAIT_S))
  until xserver_managed; do
    if ! kill -0 "$XSERVER_WM_PID" 2>/dev/null; then
      wait "$XSERVER_WM_PID" 2>/dev/null || true
      XSERVER_WM_PID=""
      echo "openbox ended before it managed the screen of $DISPLAY:" >&2
      tail -n "$XSERVER_LOG_LINES" "$folder/openbox.log" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "openbox did not manage the screen of $DISPLAY within $XSERVER_START_WAIT_S s:" >&2
      tail -n "$XSERVER_LOG_LINES" "$folder/openbox.log" >&2
      return 1
    fi
    sleep "$XSERVER_POLL_S"
  done
  return 0
}

# xserver_end <pid>: asks the program to end, and kills it when it has not
# ended within XSERVER_STOP_WAIT_S (an X server can miss a SIGTERM that
# arrives while it drops its clients).
xserver_end() {
  local pid=$1 deadline=$((SECONDS + XSERVER_STOP_WAIT_S))
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep "$XSERVER_POLL_S"
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

xserver_stop() {
  local pid
  for pid in "$XSERVER_WM_PID" "$XSERVER_PID"; do
    if [ -n "$pid" ]; then
      xserver_end "$pid"
    fi
  done
  XSERVER_WM_PID=""
  XSERVER_PID=""
}
