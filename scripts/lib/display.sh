# shellcheck shell=bash
# Whether the client's windows can open here (sourced, not run):
#   display_problem
#       prints nothing and returns 0 when they can; otherwise prints why not
#       in one line and returns 1. On X (Qt's default platform) DISPLAY must
#       name an X server that answers (xdpyinfo, within
#       DISPLAY_ANSWER_WAIT_S; without xdpyinfo only DISPLAY is looked at),
#       here and from a network namespace of its own, where the client runs:
#       a display reached over the network, such as one that ssh -X
#       forwards to a TCP port of this machine, is out of reach there. On
#       Wayland WAYLAND_DISPLAY must be set. KOZU_SHOT (a picture under a
#       virtual X server of the script's own) needs no display.
#   display_refuse <script> <problem> [script arguments]...
#       says the problem, how to get a display and how to take a picture
#       instead, on standard error, and exits 1.
# A client started on a display that does not answer aborts in Qt without
# saying why, so the scripts look before they build or start anything.

# How long the X server may take to answer.
DISPLAY_ANSWER_WAIT_S=10

# Whether xdpyinfo reaches the display from a network namespace of its own,
# made as scripts/run-client.sh makes the client's (root: unshare -n, else
# unshare -rn); true when none can be made here, as the client is then not
# started anyway.
display_answers_in_namespace() {
  local namespace
  if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    namespace=(unshare -n)
  elif unshare -rn true 2>/dev/null; then
    namespace=(unshare -rn)
  else
    return 0
  fi
  timeout "$DISPLAY_ANSWER_WAIT_S" "${namespace[@]}" xdpyinfo >/dev/null 2>&1
}

display_problem() {
  [ -n "${KOZU_SHOT:-}" ] && return 0
  case "${QT_QPA_PLATFORM:-xcb}" in
    xcb*)
      if [ -z "${DISPLAY:-}" ]; then
        echo "no display (DISPLAY is not set)"
        return 1
      fi
      command -v xdpyinfo >/dev/null || return 0
      if ! timeout "$DISPLAY_ANSWER_WAIT_S" xdpyinfo >/dev/null 2>&1; then
        echo "the display $(printf '%q' "$DISPLAY") does not answer (no X server there," \
          "or it does not let this user in)"
        return 1
      fi
      if ! display_answers_in_namespace; then
        echo "the display $(printf '%q' "$DISPLAY") does not answer from a network namespace" \
          "of its own, where the client runs (a display reached over the network, such as" \
          "one forwarded by ssh -X, cannot be used)"
        return 1
      fi
      ;;
    wayland*)
      if [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "no display (WAYLAND_DISPLAY is not set)"
        return 1
      fi
      ;;
  esac
  return 0
}

display_refuse() {
  local script=$1 problem=$2 command
  shift 2
  command=$(printf ' %q' "$script" "$@")
  {
    echo "$(basename "$script" .sh): $problem, so the client's windows cannot open."
    echo "  Run it on a desktop, or under a virtual X server, for example:"
    echo "    scripts/with-xserver.sh --screen 1280x800$command"
    echo "  or take a picture of it: KOZU_SHOT=demo.png${command}"
  } >&2
  exit 1
}
